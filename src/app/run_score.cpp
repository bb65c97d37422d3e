// Scoring an answer, its explanation panel, and saving and restoring the run.
#include <algorithm>
#include <string>

#include "app/context_line.h"
#include "app/info_panel_size.h"
#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "app/temporary_box.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/history_file.h"
#include "foundation/logerr.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/rich_text.h"
#include "foundation/sound.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/clock.h"
#include "platform/ui/cursors.h"
#include "records/user_log.h"

namespace {

void ShowSceneFeedback(TOrvWin& w, const std::string& text, unsigned caption, int16_t icon) {
    ShowTemporaryBox(&w, text, CommonText(caption), BbOk, icon, true);
}

// The box and trace line of a score file that could not be written or read.
void ReportScoreFile(const TOrvWin& w, bool writing) {
    // Box and trace line are tested separately, so a failure is still traced when there is no box
    // to show it.
    if (WinBox != nullptr)
        WinBox->ShowBox(CommonText(CmScoreFileFailed, {writing ? "wr" : "rd", w.Run.ScoreFile()}).c_str(),
                        CommonText(CmProgramBoxCaption).c_str(), BbOk, BiError, 0, nullptr);
    if ((OptionFlags & OPT_TRACE) != 0 && w.TraceLog)
        w.TraceLog->Print(writing ? ">saveScore> %d %d" : ">restoreScore> %d %d", w.Run.UserRec.QuestionTotal,
                          UserLogQuestions);
}

}  // namespace

// Scores the chosen answer, shows the result, saves everything and only then moves on. Both
// ButtonClick and SceneObjectClicked set ChosenAnswer before they call it.
void TOrvWin::EvaluateAnswer() {
    if (!Run.IsOpen()) return;
    PlaySoundByIndex(13, 1);
    const QuestionState& q = Run.Question;
    // Copied because scoring a right scene answer raises the record's kind from 1 to 2, while the
    // branches below need the kind the question had when it was answered.
    const int16_t kind = Run.UserRec.QuestionKind;
    const bool right = q.ChosenAnswer == q.RightAnswer;
    // Told with the points as they stand before this answer, once it is saved.
    std::string feedback;
    if (kind == 1) {
        feedback = Label->Caption();
        // With 3 reads, an allowance of 5, 10 points and a penalty of 2, the debug line for a
        // right answer is "3 < 5 : 10 / 2". A wrong answer shows "10 pts", the value before
        // halving.
        if ((OptionFlags & OPT_DEBUG) != 0)
            feedback += "\n" + (right ? std::to_string(Engine ? Engine->ReadCount : 0) + " < " +
                                            std::to_string(q.ReadAllowance) + " : " + std::to_string(q.Points) + " / " +
                                            std::to_string(q.ReadPenalty)
                                      : std::to_string(q.Points) + " pts");
    }
    const AnswerOutcome outcome = Run.Answer(static_cast<int32_t>(rt::WallTime()), Engine ? Engine->ReadCount : 0);

    // Disabled again so that the same question cannot be answered twice by button; debug mode
    // leaves them on.
    for (int k = 1; k <= AnswerSlots; ++k) AnswerButton(k)->SetEnabled((OptionFlags & OPT_DEBUG) != 0);
    // The pointer is tested because an outcome may mark a number that has no label.
    if (ui::TRichEdit* marked = AnswerLabel(outcome.Marked)) {
        // The colour applies to the selection, so the whole text is selected first.
        marked->SetSelStart(0);
        marked->SetSelLength(static_cast<int>(marked->Text().size()));
        marked->SelAttributes()->SetColor(ui::clRed);
    }
    PlaySoundByIndex(outcome.Right ? 15 : 16, 1);
    if (kind == 0) {
        ui::TFont font = Panel2->Font();
        if (outcome.Right) {
            Panel2->SetText(CommonText(CmRightAnswer, {q.Points}));
            font.Color = ui::clLime;
        } else {
            Panel2->SetText(CommonText(CmWrongAnswer, {outcome.Marked}));
            font.Color = ui::clRed;
        }
        Panel2->SetFont(font);
    }
    // The hand cursor tells the trainee that the explanation has a document to open.
    InfoText->SetCursor(NamesNoDocument(q.DocName) ? ui::crArrow : ui::crHandPoint);
    Run.WriteHistory(HistoryFile, OptionFlags, ConfigText(CfgDirectory));

    TMessages catalogue;
    LoadStepCatalogue(catalogue, Run.UserRec.Step);
    catalogue.Flags |= MsgfKeepMarkup;
    // Entry 0 is the panel's position and the explanations follow it, so Marked is used as the
    // index directly: answer 2 shows explanations[2]. A number past the last entry shows no panel.
    const std::vector<std::string> explanations =
        SplitExplanations(MessageText(catalogue, QuestionMessage(Run.UserRec.Question, QuestionPart::Explanations)));
    std::string contextText;
    if ((OptionFlags & OPT_DEBUG) != 0)
        contextText = MessageText(catalogue, QuestionMessage(Run.UserRec.Question, QuestionPart::Context));
    ShowStatus(contextText);
    if (kind == 0 && outcome.Marked >= 0 && static_cast<size_t>(outcome.Marked) < explanations.size()) {
        std::string text = explanations[static_cast<size_t>(outcome.Marked)];
        text.push_back('\0');
        catalogue.ParseMarkup(text.data());
        ShowInfo(std::string(text.c_str()), explanations.front(), catalogue);
    }
    catalogue.Close();

    // All saving is done while the record still stands on the answered question. NextQuestion
    // would move it, and SaveContext builds its file name from the step and question numbers.
    SaveProgress();
    SaveContext();
    SaveScore();
    DropLostServer();
    // The scene answer's box comes last: a run left while it shows has kept the answer.
    if (kind == 1)
        ShowSceneFeedback(*this, feedback, right ? CmRightCaption : CmWrongCaption, right ? BiInformation : BiError);
    // After a wrong scene answer neither branch runs: the question stays on screen and the trainee
    // goes on in the same scene.
    if (outcome.Then == AfterAnswer::EnableNext) {
        BitBtn1->SetEnabled(true);
        BitBtn1->SetFocus();
        if ((OptionFlags & OPT_AUTO) != 0) Timer->SetEnabled(true);
    } else if (outcome.Then == AfterAnswer::NextQuestion) {
        NextQuestion();
    }
}

// Shows one explanation with its page reference, sized to its text. The position comes as text,
// and a zero coordinate means that none was given.
void TOrvWin::ShowInfo(const std::string& text, const std::string& position, const TMessages& formats) {
    if (text.empty()) return;
    std::string shown = text;
    if (Run.Question.Page != 0) shown += "\n" + CommonText(CmSeePage, {Run.Question.Page});
    InfoText->SetText(shown);
    // Formatted before it is measured: bold and other fonts change the lines' sizes.
    ApplyMessageFormats(*InfoText, formats);
    const InfoPosition p = ReadInfoPosition(position);
    // With Y at 0 the panel keeps the top it already has.
    if (p.Y != 0) PanelInfo->SetTop(p.Y);
    // The measured line extents decide the size, so the text must be set and formatted by now.
    const InfoPanelSize size = InfoPanelSizeFor(InfoText->LineExtents(), p.W, 5 * InfoText->Left());
    PanelInfo->SetWidth(size.Width);
    PanelInfo->SetHeight(size.Height);
    // The text box fills the panel inside its border.
    InfoText->SetBounds(InfoText->Left(), InfoText->Top(), std::max(0, size.Width - 2 * InfoText->Left()),
                        std::max(0, size.Height - 2 * InfoText->Top()));
    // Centred over the scene. The image here is the scene alone, left of the question panel,
    // so the panel's width is not taken off it a second time.
    PanelInfo->SetLeft(p.X != 0 ? p.X : (Image->Width() - PanelInfo->Width()) / 2);
    PanelInfo->Show();
    PanelInfo->Repaint();
    InfoText->Repaint();
}

void TOrvWin::SaveProgress() { Run.SaveProgress(Server.get()); }

// A failed save is reported and the run goes on.
void TOrvWin::SaveScore() {
    if (!Run.SaveScore()) ReportScoreFile(*this, true);
}

void TOrvWin::RestoreScore() {
    if (!Run.RestoreScore()) ReportScoreFile(*this, false);
}

// Abandon is called only for an open run whose question still waits for its answer. Once Next is
// enabled the answer has been scored and saved, and nothing more is recorded here.
void TOrvWin::AbandonRun() {
    // Next shown but disabled: the question on screen has not been answered.
    if (BitBtn1->Visible() && !BitBtn1->Enabled() && Run.IsOpen() &&
        !Run.Abandon(static_cast<int32_t>(rt::WallTime()), Server.get()))
        ReportScoreFile(*this, true);
    // Reached on every path, also when Abandon has failed and the failure has been reported.
    Run.Close();
}

// Writes the scene to the path RestoreContext reads: the question's file when OPT_QCONTEXT is set,
// otherwise the user's. Without an engine, or in a run that saves nothing, it does nothing.
void TOrvWin::SaveContext() {
    if (TrainingRun::SavesNothing() || !Engine) return;
    const std::string productDir = ProductDirectory();
    std::string name;
    if ((OptionFlags & OPT_QCONTEXT) != 0) {
        name = QuestionContextPath(productDir, ConfigText(CfgDirectory), Run.UserRec.Step, Run.UserRec.Question);
        ui::TStatusPanels* panels = StatusBar->Panels();
        // The name is shown without the product directory and the separator after it: a directory
        // of 8 characters drops the first 9. The min keeps substr within the string, since a start
        // beyond its end would throw.
        if (panels->Count() > 0)
            panels->Items(panels->Count() - 1)
                ->SetText(CommonText(CmSceneLine, {name.substr(std::min(name.size(), productDir.size() + 1))}));
    } else {
        name = UserContextPath(productDir, Run.UserRec.UserId, Run.UserRec.GroupId);
    }
    // Unlike a failed restore, a failed save is shown outside debug mode too.
    if (!Engine->SaveScene(name)) SystemErrorBox(name.c_str(), -1);
}
