// The start timer, the return to the user list and the start of a run.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_steps.h"
#include "app/run_texts.h"
#include "engine/vte.h"
#include "forms/list_user.h"
#include "forms/session_message.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/history_file.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/system_error_box.h"
#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/ui/messages.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/record_paths.h"
#include "records/user_session_lock.h"
#include "records/user_log.h"

void TOrvWin::CommencerClick(ui::TObject* /*sender*/) {
    if (Timer->Enabled()) {
        Timer->SetEnabled(false);
        if ((OptionFlags & OPT_FIXEDRUN) != 0 && UsrList != nullptr) {
            // A number the tag cannot carry presets nothing.
            const bool carried = UserRec.GroupId >= 0 && UserRec.GroupId <= 255 && UserRec.UserId >= 0 &&
                                 UserRec.UserId <= 255;
            UsrList->SetTag(carried ? UserRec.GroupId * 256 + UserRec.UserId : NoRunTag);
        }
        if ((OptionFlags & OPT_AUTO) != 0) {
            Timer->SetInterval(static_cast<unsigned>(std::clamp(AnswerDelay, int32_t{0}, MaxAnswerDelay)) * 1000u);
            Timer->OnTimer = [this](ui::TObject* s) { AutoAnswerTimer(s); };
        }
        SetVisible(true);
    }
    Panel1->Hide();
    PanelInfo->Hide();
    StatusBar->SetSimplePanel(true);
    StatusBar->SetSimpleText(std::string());
    if (Engine) {
        Engine->Reset();
        Engine->RestoreBackground();
    }
    if (UsrList == nullptr) return;
    UsrList->MainWnd = Handle();
    if ((OptionFlags & OPT_AUTO) != 0 && (OptionFlags & (OPT_FIXEDRUN | OPT_QCONTEXT)) == 0 &&
        UsrList->Tag() != NoRunTag) {
        ui::SendMessageA(Handle(), WM_STARTSESSION, 0, 0);
        return;
    }
    // Back at the list, this workstation's user is free for any other.
    UserSession.Release();
    UsrList->Show();
}

void TOrvWin::StartSession() {
    if (UsrList == nullptr || UsrList->Tag() == NoRunTag) return;
    const int tag = UsrList->Tag();
    const int32_t group = (tag >> 8) & 0xFF;
    const int32_t user = tag & 0xFF;
    UserRec.GroupId = group;
    UserRec.UserId = user;
    GroupRec = BlankGroupRecord();
    GroupRec.GroupId = group;
    if (GroupFile != nullptr) ReadGroupRecord(*GroupFile, GroupRec);
    if (UserFile != nullptr) ReadUserRecord(*UserFile, UserRec);

    if (!AdmitSession()) return;

    UserRec.HistoryTag = 3;
    UserRec.Retries = 0;
    RunLog = std::make_unique<UserLog>();
    if (UserRec.RunState == RUN_NONE) {
        UserRec.RunState = RUN_SET_UP;
        UserRec.Step = 1;
        UserRec.Question = 0;
        UserRec.QuestionTotal = 0;
        UserRec.StepBase = 0;
        UserRec.Score = 0;
        UserRec.MaxScore = 0;
        UserRec.TriesLeft = TriesOf(static_cast<int32_t>(std::atol(ConfigText(CFG_EVALUATE).c_str())));
        RunLog->SetStepQuestionCount(1, 0);
        RunLog->SetStepFinished(1, false);
    }
    const std::string history =
        HistoryFilePath(GroupFile != nullptr ? GroupFile->Dir : std::string(), user, group);
    // Written only where a name from the configuration may lead; never into the last run's.
    if (rt::IsConfined(history))
        HistoryFile.Open(history, UserRec.RunState != RUN_SET_UP ? IOF_APPEND : IOF_TRUNC, IOF_SHARE_DEFAULT);
    else
        HistoryFile.Close();
    Config->SetVisible(UserRec.OptionsAllowed != 0);
    if (Engine) Engine->SetBackgroundSize(ClientWidth(), ClientHeight() - StatusBar->Height(), ui::clWhite);

    if (UserRec.RunState != RUN_SET_UP) {
        RestoreScore();
    } else {
        if ((OptionFlags & OPT_AUTO) == 0 && WinBox != nullptr)
            WinBox->ShowBox(CommonText(CM_WELCOME_TEXT).c_str(), CommonText(CM_WELCOME_CAPTION).c_str(), BB_OK,
                            BI_INFORMATION, 0, nullptr);
        UserRec.RunState = RUN_IN_PROGRESS;
    }
    LoadSteps();
    RestoreContext();
    NextQuestion();
}

void TOrvWin::LoadSteps() {
    const std::string start = ConfigText(CFG_START);
    // Steps count from 1: an empty or broken Start= begins at the first.
    const int32_t n = std::max(StartFirstStep(start), int32_t{1});
    const bool apart = StartCountsStepApart(start);
    if (n == UserRec.FirstStep) {
        UserRec.QuestionTotal = 0;
        for (int32_t i = 0; i < UserRec.MaxStep && i < 1; ++i) {
            const int32_t count = CountStepQuestions(i + 1);
            if (count < 0) {
                SystemErrorBox(StepCatalogue(i + 1).c_str(), 2);
                continue;
            }
            RunLog->SetStepQuestionCount(i + 1, count);
            UserRec.QuestionTotal += count;
        }
        return;
    }

    UserRec.FirstStep = UserRec.Step = n;
    UserRec.Question = 0;
    UserRec.StepBase = 0;
    UserRec.RunState = RUN_IN_PROGRESS;
    UserRec.HistoryTag = 3;
    std::vector<uint8_t> emptyFirstLine;
    for (int32_t i = 0; i < n && i < 1; ++i) {
        TMessages catalogue;
        if (!LoadStepCatalogue(catalogue, i + 1)) {
            if ((OptionFlags & OPT_DEBUG) != 0) {
                SystemErrorBox(StepCatalogue(i + 1).c_str(), 2);
                continue;
            }
        }
        const int32_t count = catalogue.Status == MSG_LOADED ? QuestionCountOf(catalogue.Count) : 0;
        RunLog->SetStepQuestionCount(i + 1, count);
        if (i < n - 1) {
            for (int32_t j = 0; j < count; ++j) {
                const AnswerLines answers =
                    ReadAnswerLines(MessageText(catalogue, QuestionMessage(j + 1, QuestionPart::Answers)));
                emptyFirstLine.push_back(answers.SceneQuestion ? 0 : 1);
            }
            UserRec.StepBase += count;
        }
        const int32_t c = apart ? RunLog->StepQuestionCount(n) : UserRec.QuestionTotal - UserRec.StepBase;
        if (c > 0 && UserRec.StepBase < UserLogQuestions && c <= UserLogQuestions &&
            UserRec.StepBase + c <= UserLogQuestions) {
            for (int32_t k = UserRec.StepBase; k < UserRec.StepBase + c; ++k) {
                RunLog->Points[k] = -1;
                RunLog->MaxPoints[k] = RunLog->Reserved[k] = RunLog->Seconds[k] = 0;
                RunLog->Views[k] = RunLog->States[k] = 0;
            }
        }
        if (UserRec.Step < 2)
            UserRec.QuestionTotal = RunLog->StepQuestionCount(UserRec.Step);
        else if (UserRec.StepBase < UserRec.QuestionTotal && apart)
            UserRec.QuestionTotal -= c;
        else
            UserRec.QuestionTotal = UserRec.StepBase;
    }
    const std::string productDir = ProductDirectory();
    if (UserRec.Step > 1 &&
        rt::GetFileAttributes(QuestionContextPath(productDir, ConfigText(CFG_DIRECTORY), UserRec.Step, 0)) ==
            rt::INVALID_FILE_ATTRIBUTES) {
        const auto sceneQuestion = [&](int32_t q) {
            const size_t k = static_cast<size_t>(UserRec.StepBase + q - 1);
            return k < emptyFirstLine.size() && emptyFirstLine[k] == 0;
        };
        --UserRec.Step;
        UserRec.Question = RunLog->StepQuestionCount(UserRec.Step);
        UserRec.StepBase -= UserRec.Question;
        if (UserRec.StepBase < 0) UserRec.StepBase = 0;
        while (UserRec.Question > 1 && sceneQuestion(UserRec.Question)) --UserRec.Question;
        if (UserRec.Question != 0 && sceneQuestion(UserRec.Question)) --UserRec.Question;
    }
}
