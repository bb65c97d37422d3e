// The end of a question's scene and the choice of an entry of a scene object's pop-up menu.
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "engine/sprite.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/msg_box.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/rich_text.h"
#include "platform/runtime/paths.h"
#include "platform/ui/menus.h"

namespace {

// The kind of the scene's bitmap objects.
constexpr int BmpKind = 2;

}  // namespace

void TOrvWin::SceneFinished() {
    if (Panel1->Visible()) {
        bool anyVisible = false;
        for (int k = 1; k <= AnswerSlots; ++k) {
            ui::TButton* button = AnswerButton(k);
            button->SetEnabled(button->Visible());
            anyVisible = anyVisible || button->Visible();
        }
        if (anyVisible) {
            Button1->SetFocus();
        } else {
            BitBtn1->SetEnabled(Run.UserRec.QuestionKind == 0);
            if (BitBtn1->Enabled())
                BitBtn1->SetFocus();
            else
                BitBtn2->SetFocus();
        }
    }
    if ((OptionFlags & OPT_AUTO) != 0) Timer->SetEnabled(true);
}

void TOrvWin::SceneObjectClicked() {
    if (!Engine || SceneIsBusy(Engine.get())) return;
    TArray<int>& ids = Engine->ObjectIds[BmpKind];
    for (int i = 0; i < static_cast<int>(ids.Count) && i < SlotsPerKind; ++i) {
        if (ids.At(ids.Base + i) == -1) continue;
        Sprite* object = Engine->ObjectAt(BmpKind, i);
        ui::TImage* image = object != nullptr ? object->Image : nullptr;
        const int t = image != nullptr ? image->Tag() : -1;
        ui::TPopupMenu* menu = image != nullptr ? image->PopupMenu() : nullptr;
        if (t <= 0 || menu == nullptr || menu->Items()->Count() == 0) continue;

        std::string name = menu->Items()->Items(0)->Caption();
        name = name.substr(0, name.find(':'));
        const std::string path = SceneObjectCataloguePath(ConfigText(CfgLanguage), ConfigText(CfgDirectory), name);
        TMessages catalogue;
        catalogue.ShowErrors = (OptionFlags & OPT_DEBUG) != 0 ? 1 : 0;
        // The object's name comes from scene data: it must not lead outside the program's folders.
        const bool loaded = rt::IsConfined(path) && catalogue.Load(path, NumericKey);
        catalogue.Modulus = NumericKey;
        catalogue.Key = MessageKey;
        ApplyUnits(catalogue);
        std::string script = "-";
        if (!loaded) {
            if (WinBox != nullptr)
                WinBox->ShowBox(CommonText(CmCatalogueMissing, {path}).c_str(), CommonText(CmProgramBoxCaption).c_str(),
                                BbOk, BiError, 0, nullptr);
        } else {
            const std::string shown = MessageText(catalogue, 3);
            std::string parsed = shown + '\0';
            catalogue.ParseMarkup(parsed.data());
            Label40->SetText(std::string(parsed.c_str()));
            ApplyMessageFormats(*Label40, catalogue);
            const std::vector<std::string> lines = SplitAt(MessageText(catalogue, 2), "\n");
            // An entry beyond the lines runs nothing; the choice is still consumed.
            if (static_cast<size_t>(t) < lines.size()) {
                if (!lines[static_cast<size_t>(t)].empty()) script = SceneEntryScript(lines[static_cast<size_t>(t)]);
                // Held as the context line holds it, cut to its longest name.
                Run.Question.ScriptName = script.substr(0, ContextScriptNameMax);
                if (script[0] != '#') {
                    Engine->Open(Run.Question.ScriptName.c_str(), -1);
                } else {
                    Run.Question.ChosenAnswer = SceneEntryAnswer(script);
                    Label->SetCaption(shown);
                }
            }
        }
        image->SetTag(-1);
        catalogue.Close();
        if (!script.empty() && script[0] == '#') {
            // The evaluation may move to the next question and rebuild the scene.
            EvaluateAnswer();
            return;
        }
    }
}
