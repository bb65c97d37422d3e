// COMMON catalogue entries, by what the program shows with them. The numbers are the
// catalogue's own and fixed by every translation of it.
#pragma once

#include <initializer_list>
#include <string>

#include "foundation/messages.h"

enum CommonMessage : unsigned {
    // Language name with its code in parentheses, "English (GB)".
    CmLanguageName = 0,
    CmProgramCaption = 1,
    // Base name of the product's picture; %1 the product code up to its first '.'.
    CmProductPicture = 2,
    CmSplashText = 3,
    CmWelcomeText = 4,
    // Sound file played at start-up, %1 the step's code.
    CmStartSound = 5,
    CmCloseSound = 6,
    // Title with a version: %1 a caption, %2.%3 the version.
    CmVersionTitle = 7,
    CmProductCaption = 10,
    // Lines of the user list's header; the first also ends the main window's caption.
    CmHeaderLines = 11,
    CmAboutCaption = 12,
    CmUserListCaption = 13,
    CmUserListHint = 14,
    CmGroupLabel = 16,

    // Menus and buttons of the main window.
    CmLanguageMenu = 18,
    CmSettingsMenu = 19,
    CmPrevButton = 20,
    CmNextButton = 21,
    CmStopButton = 22,
    CmToolsMenu = 23,
    CmResetMenu = 25,
    CmHelpMenu = 26,
    CmTopicsMenu = 27,
    CmAboutMenu = 28,
    CmQuitMenu = 29,
    CmExitButton = 30,

    CmAskQuit = 32,
    CmAskStop = 33,
    CmConfirmButton = 35,
    CmOkButton = 36,
    CmCancelButton = 37,

    // The user list.
    CmGroupsCaption = 38,
    CmNameLabel = 40,
    CmStatusColumn = 42,
    CmStatusNew = 43,
    // Status of a user in training, %1 the step.
    CmStatusStep = 44,
    // "Are you %1?", %1 the user's name.
    CmAskIdentity = 45,

    // Lines of the run's panel: group, step, score, question.
    CmGroupLine = 46,
    CmStepLine = 55,
    CmScoreLine = 57,
    CmQuestionLine = 58,

    // The options dialog.
    CmGasLabel = 47,
    CmUnitsLabel = 48,
    CmMetricUnits = 49,
    CmImperialUnits = 50,
    CmSymbolsLabel = 51,

    // Caption of a help document's window, %1 the document.
    CmDocumentCaption = 54,
    // A question's context line holds too few values: %1 values read, %2 the message, %3 the line.
    CmBadContextLine = 59,
    CmTrainingDoneCaption = 60,
    CmTrainingDone = 61,
    CmWelcomeCaption = 62,

    // Feedback on an answer: right with %1 points, wrong with %1 the answer marked.
    CmRightAnswer = 68,
    CmWrongAnswer = 69,
    CmRightCaption = 71,
    CmWrongCaption = 72,
    CmSeePage = 75,

    // The program's name as the caption of its error and trace boxes.
    CmProgramBoxCaption = 76,
    // %1 "rd" or "wr", %2 the score file.
    CmScoreFileFailed = 78,
    CmCatalogueMissing = 79,
    // Status line of a scene, %1 its name below the product directory.
    CmSceneLine = 80,
    // %1 the server's address, %2 its port.
    CmServerUnreachable = 81,
    // Status line after a file is saved, %1 where.
    CmSavedIn = 83,

    // The screen resolution change.
    CmResolutionCaption = 84,
    CmResolutionBadMode = 85,
    CmResolutionChanged = 86,
    CmResolutionAskRestart = 87,
    CmResolutionFailed = 88,
    CmResolutionNotStored = 89,
    CmResolutionNotInSettings = 90,
    CmResolutionBadRequest = 91,

    // The identity check and the password.
    CmIdentityCaption = 94,
    CmIdentityPrompt = 95,
    CmIdentityFailedCaption = 96,
    CmIdentityFailed = 97,
    CmPasswordCaption = 98,
    CmPasswordWrong = 99,

    // Name of the unit system a catalogue's primary units are in, as Unit= names it.
    CmPrimaryUnits = 101,
    // Resource pictures of the menus.
    CmTopicsPicture = 107,
    CmAboutPicture = 108,
    CmResetPicture = 109,

    // The record server: user at work on another workstation (%1 the user), server lost
    // (%1 its address), refused with no reason of its own (%1 the error).
    CmUserElsewhere = 200,
    CmUserElsewhereCaption = 201,
    CmServerLost = 202,
    CmServerCaption = 203,
    CmServerRefused = 204,
};

// COMMON message n, copied out of the catalogue's buffer; empty before the catalogue exists.
inline std::string CommonText(unsigned n, std::initializer_list<MessageArg> args = {}) {
    if (CommonMessages == nullptr) return {};
    const char* text = CommonMessages->Get(n, args);
    return text != nullptr ? std::string(text) : std::string();
}
