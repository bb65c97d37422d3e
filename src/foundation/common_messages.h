// COMMON catalogue entries, by what the program shows with them. The numbers are the
// catalogue's own and fixed by every translation of it.
#pragma once

#include <initializer_list>
#include <string>

#include "foundation/messages.h"

enum CommonMessage : unsigned {
    // Language name with its code in parentheses, "English (GB)".
    CM_LANGUAGE_NAME = 0,
    CM_PROGRAM_CAPTION = 1,
    // Base name of the product's picture; %1 the product code up to its first '.'.
    CM_PRODUCT_PICTURE = 2,
    CM_SPLASH_TEXT = 3,
    CM_WELCOME_TEXT = 4,
    // Sound file played at start-up, %1 the step's code.
    CM_START_SOUND = 5,
    CM_CLOSE_SOUND = 6,
    // Title with a version: %1 a caption, %2.%3 the version.
    CM_VERSION_TITLE = 7,
    CM_PRODUCT_CAPTION = 10,
    // Lines of the user list's header; the first also ends the main window's caption.
    CM_HEADER_LINES = 11,
    CM_ABOUT_CAPTION = 12,
    CM_USER_LIST_CAPTION = 13,
    CM_USER_LIST_HINT = 14,
    CM_GROUP_LABEL = 16,

    // Menus and buttons of the main window.
    CM_LANGUAGE_MENU = 18,
    CM_SETTINGS_MENU = 19,
    CM_PREV_BUTTON = 20,
    CM_NEXT_BUTTON = 21,
    CM_STOP_BUTTON = 22,
    CM_TOOLS_MENU = 23,
    CM_RESET_MENU = 25,
    CM_HELP_MENU = 26,
    CM_TOPICS_MENU = 27,
    CM_ABOUT_MENU = 28,
    CM_QUIT_MENU = 29,
    CM_EXIT_BUTTON = 30,

    CM_ASK_QUIT = 32,
    CM_ASK_STOP = 33,
    CM_CONFIRM_BUTTON = 35,
    CM_OK_BUTTON = 36,
    CM_CANCEL_BUTTON = 37,

    // The user list.
    CM_GROUPS_CAPTION = 38,
    CM_NAME_LABEL = 40,
    CM_STATUS_COLUMN = 42,
    CM_STATUS_NEW = 43,
    // Status of a user in training, %1 the step.
    CM_STATUS_STEP = 44,
    // "Are you %1?", %1 the user's name.
    CM_ASK_IDENTITY = 45,

    // Lines of the run's panel: group, step, score, question.
    CM_GROUP_LINE = 46,
    CM_STEP_LINE = 55,
    CM_SCORE_LINE = 57,
    CM_QUESTION_LINE = 58,

    // The options dialog.
    CM_GAS_LABEL = 47,
    CM_UNITS_LABEL = 48,
    CM_METRIC_UNITS = 49,
    CM_IMPERIAL_UNITS = 50,
    CM_SYMBOLS_LABEL = 51,

    // Caption of a help document's window, %1 the document.
    CM_DOCUMENT_CAPTION = 54,
    // A question's context line holds too few values: %1 values read, %2 the message, %3 the line.
    CM_BAD_CONTEXT_LINE = 59,
    CM_TRAINING_DONE_CAPTION = 60,
    CM_TRAINING_DONE = 61,
    CM_WELCOME_CAPTION = 62,

    // Feedback on an answer: right with %1 points, wrong with %1 the answer marked.
    CM_RIGHT_ANSWER = 68,
    CM_WRONG_ANSWER = 69,
    CM_RIGHT_CAPTION = 71,
    CM_WRONG_CAPTION = 72,
    CM_SEE_PAGE = 75,

    // The program's name as the caption of its error and trace boxes.
    CM_PROGRAM_BOX_CAPTION = 76,
    // %1 "rd" or "wr", %2 the score file.
    CM_SCORE_FILE_FAILED = 78,
    CM_CATALOGUE_MISSING = 79,
    // Status line of a scene, %1 its name below the product directory.
    CM_SCENE_LINE = 80,
    // %1 the server's address, %2 its port.
    CM_SERVER_UNREACHABLE = 81,
    // Status line after a file is saved, %1 where.
    CM_SAVED_IN = 83,

    // The screen resolution change.
    CM_RESOLUTION_CAPTION = 84,
    CM_RESOLUTION_BAD_MODE = 85,
    CM_RESOLUTION_CHANGED = 86,
    CM_RESOLUTION_ASK_RESTART = 87,
    CM_RESOLUTION_FAILED = 88,
    CM_RESOLUTION_NOT_STORED = 89,
    CM_RESOLUTION_NOT_IN_SETTINGS = 90,
    CM_RESOLUTION_BAD_REQUEST = 91,

    // The identity check and the password.
    CM_IDENTITY_CAPTION = 94,
    CM_IDENTITY_PROMPT = 95,
    CM_IDENTITY_FAILED_CAPTION = 96,
    CM_IDENTITY_FAILED = 97,
    CM_PASSWORD_CAPTION = 98,
    CM_PASSWORD_WRONG = 99,

    // Name of the unit system a catalogue's primary units are in, as Unit= names it.
    CM_PRIMARY_UNITS = 101,
    // Resource pictures of the menus.
    CM_TOPICS_PICTURE = 107,
    CM_ABOUT_PICTURE = 108,
    CM_RESET_PICTURE = 109,

    // The record server: user at work on another workstation (%1 the user), server lost
    // (%1 its address), refused with no reason of its own (%1 the error).
    CM_USER_ELSEWHERE = 200,
    CM_USER_ELSEWHERE_CAPTION = 201,
    CM_SERVER_LOST = 202,
    CM_SERVER_CAPTION = 203,
    CM_SERVER_REFUSED = 204,
};

// COMMON message n, copied out of the catalogue's buffer; empty before the catalogue exists.
inline std::string CommonText(unsigned n, std::initializer_list<MessageArg> args = {}) {
    if (CommonMessages == nullptr) return {};
    const char* text = CommonMessages->Get(n, args);
    return text != nullptr ? std::string(text) : std::string();
}
