#include "foundation/messages.h"
#include "platform/ui/system_box.h"

namespace {

void SystemCatalogueErrorBox(const char* text, const char* caption) {
    ui::MessageBoxA(nullptr, text, caption, ui::MB_ICONINFORMATION);
}

}  // namespace

// The core cannot name the drawing part, so the box installs itself before main; the link
// option on orv_foundation makes every program that links it take this object in.
extern "C" const bool OrvCatalogueErrorBoxInstalled = (ShowCatalogueErrorBox = SystemCatalogueErrorBox, true);
