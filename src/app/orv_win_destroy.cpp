/*
 * Handles the end of the main window: the question before closing, the closing itself and the
 * release of what start-up created. FormCloseQuery may veto the close or abandon a run in
 * progress, FormClose shuts the document viewer and plays a sound, and FormDestroy frees the
 * shared objects in an order that respects their pointers to each other.
 */
#include "app/orv_win.h"
#include "engine/vte.h"
#include "forms/list_user.h"
#include "foundation/common_messages.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/sound.h"
#include "foundation/history_file.h"
#include "platform/runtime/clock.h"
#include "records/record_files.h"
#include "records/rm_isam.h"

namespace {

constexpr unsigned SoundAsync = 1;

}  // namespace

void TOrvWin::FormCloseQuery(ui::TObject*, bool& canClose) {
    const std::string quit = Quit->Caption();
    // substr(1) throws on an empty string, so an empty caption is passed through unchanged.
    const std::string caption = quit.empty() ? quit : quit.substr(1);
    const std::string text = CommonText(CmAskQuit);
    // Only No keeps the window open; a box closed otherwise lets it close.
    if (WinBox != nullptr &&
        WinBox->ShowBox(text.c_str(), caption.c_str(), BbYesNo, BiQuestion, 0, nullptr) == ui::mrNo) {
        canClose = false;
        return;
    }
    // Without a user list, or with its tag at NoRunTag, there is no run to abandon.
    if (UsrList == nullptr || UsrList->Tag() == NoRunTag) return;
    AbandonRun();
}

void TOrvWin::FormClose(ui::TObject*, ui::TCloseAction&) {
    CloseDocWindow();
    if (CommonMessages != nullptr) PlaySoundFile(CommonMessages->Get(CmCloseSound), SoundAsync);
}

void TOrvWin::FormDestroy(ui::TObject*) {
    // The connection is simply closed: no request goes out at shut-down.
    Server.reset();
    if ((OptionFlags & OPT_TRACE) != 0 && TraceLog != nullptr) {
        TraceLog->Print("<<%s", rt::LocalTimeText().c_str());
    }
    // The engine is freed last, so its borrowed log pointer must go before TraceLog does.
    if (Engine != nullptr) Engine->Log = nullptr;
    if (TraceLog != nullptr) TraceLog->Close();
    TraceLog.reset();
    delete CommonMessages;
    CommonMessages = nullptr;
    delete AppProduct;
    AppProduct = nullptr;
    FreeRecordFiles();
    HistoryFile.Close();
    Engine.reset();
}
