// Advancing through the steps and presenting a question from its step catalogue.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/context_line.h"
#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "engine/scene_messages.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/rich_text.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/clock.h"
#include "platform/ui/messages.h"

namespace {

// Sets a rich edit to a message text with its markup parsed out and its formats applied.
void ShowMarkedText(ui::TRichEdit& control, TMessages& catalogue, const std::string& text) {
    // ParseMarkup works in place on a character buffer, so it gets a copy with its own closing
    // zero. Reading the result back through c_str() stops at the first zero, so a text that the
    // parse has shortened carries no leftover tail.
    std::string parsed = text;
    parsed.push_back('\0');
    catalogue.ParseMarkup(parsed.data());
    control.SetText(std::string(parsed.c_str()));
    ApplyMessageFormats(control, catalogue);
}

// atol gives 0 for an empty or non-numeric setting.
int32_t EvaluateSetting() { return static_cast<int32_t>(std::atol(ConfigText(CfgEvaluate).c_str())); }

}  // namespace

// Moves the run on and presents the question it lands on: position first, then the step's
// catalogue, then the test for the end of the run, and last the texts, the context line and the
// scene. EvaluateAnswer, Next and GoBack all lead here.
void TOrvWin::NextQuestion() {
    if (!Run.IsOpen()) return;
    UserRecord& u = Run.UserRec;
    BitBtn1->SetEnabled(false);
    // Read before MoveOn is called, so it judges the question being left: with Question at 0, Prev
    // stays disabled.
    BitBtn8->SetEnabled(u.Question >= 1 && u.Step >= u.FirstStep);
    PanelInfo->Hide();
    Panel2->SetText(std::string());

    // The callback takes a remainder by n, so MoveOn must never pass it 0. CountStepQuestions may
    // answer -1 for a step whose catalogue does not load.
    if (!Run.MoveOn(
            ConfigText(CfgRandom), EvaluateSetting(), [](int n) { return rt::Rand() % n; }, CountStepQuestions) &&
        (OptionFlags & OPT_DEBUG) != 0 && u.Step == 1)
        SystemErrorBox(StepCatalogue(u.Step).c_str(), -1);

    TMessages catalogue;
    const bool loaded = LoadStepCatalogue(catalogue, u.Step);
    // The count is stored before IsOver is asked; ShowStatus reads it back for the debug panel.
    if (loaded) Run.RunLog->SetStepQuestionCount(u.Step, QuestionCountOf(catalogue.Count));

    if (Run.IsOver(loaded, StartCountsStepApart(ConfigText(CfgStart)))) {
        // Progress and score are saved before the run is closed, and the closing box comes after
        // both, so a box left open delays no saving.
        Run.Finish();
        SaveProgress();
        SaveScore();
        DropLostServer();
        Run.Close();
        // The box is left out only when OPT_AUTO is set without OPT_QCONTEXT; with both set it
        // still appears.
        if (!((OptionFlags & OPT_AUTO) != 0 && (OptionFlags & OPT_QCONTEXT) == 0) && WinBox != nullptr)
            WinBox->ShowBox(CommonText(CmTrainingDone).c_str(), CommonText(CmTrainingDoneCaption).c_str(), BbOk,
                            BiInformation, 0, nullptr);
        CommencerClick(nullptr);
        return;
    }

    for (int k = 1; k <= AnswerSlots; ++k) {
        AnswerLabel(k)->Hide();
        AnswerButton(k)->Hide();
        // Outside debug mode the buttons stay disabled while the scene plays. SceneFinished
        // enables those that are visible.
        AnswerButton(k)->SetEnabled((OptionFlags & OPT_DEBUG) != 0);
    }
    catalogue.Flags |= MsgfKeepMarkup;
    ShowMarkedText(*Label40, catalogue, MessageText(catalogue, QuestionMessage(u.Question, QuestionPart::Text)));

    const AnswerLines answers =
        ReadAnswerLines(MessageText(catalogue, QuestionMessage(u.Question, QuestionPart::Answers)));
    u.QuestionKind = NextQuestionKind(answers, u.QuestionKind);
    if (u.QuestionKind == 0) {
        for (size_t k = 0; k < answers.Shown.size(); ++k) {
            // The list counts from 0 and the slots from 1: Shown[0] goes to label 1 and button 1.
            // EvaluateAnswer later marks a label by the same slot number.
            const int slot = static_cast<int>(k) + 1;
            AnswerLabel(slot)->Show();
            ShowMarkedText(*AnswerLabel(slot), catalogue, answers.Shown[k]);
            AnswerButton(slot)->Show();
        }
    }

    const unsigned contextMessage = QuestionMessage(u.Question, QuestionPart::Context);
    const char* raw = catalogue.GetRaw(contextMessage);
    const bool hasContext = raw != nullptr && raw[0] != '\0';
    std::string contextText;
    if (hasContext) {
        contextText = MessageText(catalogue, contextMessage);
        const ContextLineResult context = ParseContextLine(contextText);
        // A line short of values, or of another data version, stops the presentation before
        // the scene; Stop and closing stay available.
        if (!context.Accepted() || !context.Fields.HasCurrentDataVersion()) {
            // The box names the context message by number as well: for question 3 that is 4 * 3 -
            // 1 = 11.
            if (WinBox != nullptr)
                WinBox->ShowBox(CommonText(CmBadContextLine,
                                           {context.ValuesRead, static_cast<int>(4 * u.Question - 1), contextText})
                                    .c_str(),
                                catalogue.Path.c_str(), BbOk, BiError, 0, nullptr);
            return;
        }
        Run.Question.Take(context.Fields);
    }

    // Shown before the scene starts, because SceneFinished touches the answer buttons and the
    // focus only while this panel is visible.
    Panel1->Show();
    ShowStatus((OptionFlags & OPT_DEBUG) != 0 ? contextText : std::string());
    catalogue.Close();
    // SendMessage returns only once the message has been handled, so without a scene its end is
    // dealt with before the test of the run below.
    if ((OptionFlags & OPT_NOSCENE) != 0)
        ui::SendMessageA(Handle(), WM_SCENEDONE, 0, 0);
    else if (Engine)
        Engine->Open(Run.Question.ScriptName.c_str(), -1);
    // The scene's end may have ended the run.
    if (Run.IsOpen()) Run.Presented(static_cast<int32_t>(rt::WallTime()));
}

// Fills five panels, or six in debug mode, where the question panel is added before the score. The
// caller's text goes last in both cases, and SaveContext counts on that when it overwrites the
// last panel.
void TOrvWin::ShowStatus(const std::string& text) {
    const float percent = ScorePercent(Run.UserRec.Score, Run.UserRec.MaxScore);
    std::vector<std::string> texts;
    texts.push_back(CommonText(CmGroupLine, {Run.GroupRec.NameText()}));
    texts.push_back(std::string(Run.UserRec.NameText()));
    texts.push_back(CommonText(CmStepLine, {Run.UserRec.Step}));
    if ((OptionFlags & OPT_DEBUG) != 0)
        texts.push_back(CommonText(
            CmQuestionLine, {Run.UserRec.Question, Run.RunLog ? Run.RunLog->StepQuestionCount(Run.UserRec.Step) : 0}));
    texts.push_back(CommonText(CmScoreLine, {Run.UserRec.Score, static_cast<double>(percent)}));
    texts.push_back(text);
    StatusBar->SetSimplePanel(false);
    ui::TStatusPanels* panels = StatusBar->Panels();
    while (panels->Count() < static_cast<int>(texts.size())) panels->Add();
    for (size_t k = 0; k < texts.size(); ++k) {
        ui::TStatusPanel* panel = panels->Items(static_cast<int>(k));
        panel->SetText(texts[k]);
        // The last panel gets no width here; the others get their text's width plus 40.
        if (k + 1 < texts.size()) panel->SetWidth(StatusBar->Canvas()->TextWidth(texts[k]) + 40);
    }
}
