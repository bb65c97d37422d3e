// The pop-up menu of a restored object, rebuilt from its tag's message file.
#include <string>
#include <vector>

#include "engine/scene_context.h"
#include "engine/vte.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "platform/runtime/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"

namespace {

// Gives at least one line: an empty text yields one empty string, and "a\nb\n" yields "a", "b" and
// an empty string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) return lines;
        from = end + 1;
    }
}

ui::TMenuItem* AddItem(Sprite& object, ui::TPopupMenu& menu, const std::string& caption) {
    auto* item = new ui::TMenuItem(&menu);
    // Automatic hotkeys could insert "&" into captions; manual mode keeps them as given.
    item->SetAutoHotkeys(ui::maManual);
    item->SetCaption(caption);
    // The handler refers to the object itself, so the menu must not outlive it.
    item->OnClick = [&object](ui::TObject* sender) { object.MenuClick(sender); };
    menu.Items()->Add(item);
    return item;
}

void ReportMissingCatalogue(TVTE& engine, const std::string& path) {
    if (WinBox == nullptr) return;
    const std::string text = engine.Messages->Get(VteFileNotFound, {path});
    const std::string caption = engine.Messages->Get(VteErrorCaption);
    WinBox->ShowBox(text.c_str(), caption.c_str(), BbOk, BiError, 0, nullptr);
}

}  // namespace

void RestoreTagMenu(TVTE& engine, Sprite& object) {
    const std::string path = FillPattern(NameTable[NtPrefixedCatalogue],
                                         {AppConfig.Get(CfgLanguage), AppConfig.Get(CfgDirectory), object.Tag});
    TMessages catalogue(std::string_view(), 0u);
    // The path check runs first, so a tag leading outside the allowed folders is reported as not
    // found without being read.
    if (!rt::IsConfined(path) || !catalogue.Load(path, 0)) {
        ReportMissingCatalogue(engine, path);
        return;
    }
    // Tested after the load, so a missing catalogue is reported even for an object that has no
    // menu to fill.
    if (object.Image == nullptr || object.Image->PopupMenu() == nullptr) return;
    ui::TPopupMenu& menu = *object.Image->PopupMenu();
    const std::string first = catalogue.Get(0);
    const std::string choices = catalogue.Get(1);

    // The tag item is added in either case and merely hidden, so the other items keep the same
    // positions with and without the option.
    AddItem(object, menu, object.Tag)->SetVisible((OptionFlags & OPT_DEBUG) != 0);
    AddItem(object, menu, first)->SetDefault(true);
    AddItem(object, menu, "-");
    const std::vector<std::string> lines = Lines(choices);
    // "Menu\nOpen\nClose" adds Open and Close; a newline at the end would add an empty item too.
    for (size_t n = 1; n < lines.size(); ++n) AddItem(object, menu, lines[n]);
}
