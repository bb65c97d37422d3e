// Answer buttons, keys and the automatic mode.
#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "engine/vte.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"

// The pressed button's Tag becomes the chosen answer, and scoring follows at once.
void TOrvWin::ButtonClick(ui::TObject* sender) {
    const auto* button = dynamic_cast<const ui::TComponent*>(sender);
    if (button == nullptr) return;
    Run.Question.ChosenAnswer = button->Tag();
    EvaluateAnswer();
}

void TOrvWin::FormKeyPress(ui::TObject* /*sender*/, char& key) {
    if (SceneIsBusy(Engine.get())) return;
    if (key == 27) {
        if (!BitBtn2->Enabled()) return;
        if (BitBtn2->Visible() || BitBtn6->Visible())
            BitBtn2->Click();
        else
            Close();
        return;
    }
    if (key >= '1' && key <= '6') {
        ui::TButton* button = AnswerButton(key - '0');
        if (button->Visible() && button->Enabled()) button->Click();
    }
}

void TOrvWin::AutoAnswerTimer(ui::TObject* /*sender*/) {
    // Switched off first, so each enabling gives one automatic step; SceneFinished and
    // EvaluateAnswer switch it on again.
    Timer->SetEnabled(false);
    int visible = 0;
    for (int k = 1; k <= AnswerSlots; ++k)
        if (AnswerButton(k)->Visible()) ++visible;
    if (BitBtn1->Enabled()) {
        BitBtn1->Click();
        return;
    }
    // The draw runs from 0 to visible - 1 while slots start at 1: with four buttons showing, r is
    // 0 to 3 and button 1 to 4 is clicked. NextQuestion fills the slots from 1 without gaps, which
    // this relies on.
    const int r = visible > 0 ? rt::Rand() % visible : 0;
    AnswerButton(r + 1)->Click();
}
