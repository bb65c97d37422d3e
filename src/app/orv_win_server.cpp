#include <cstdlib>

#include "app/orv_win.h"
#include "app/temporary_box.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/product.h"
#include "records/rm_isam.h"

bool TOrvWin::ConnectServer() {
    Server.reset();
    const std::string host = AppConfig.Get(CFG_IPSERV);
    if (host == "127.0.0.1") return true;
    const long port = std::atol(AppConfig.Get(CFG_IPPORT));
    Server = std::make_unique<rmIsam>(host, static_cast<uint16_t>(port), static_cast<int32_t>(ServerTimeoutMs));
    if (!Server->Connect()) {
        const std::string text = CommonMessages->Get(81, {host, static_cast<int>(port)});
        ShowTemporaryBox(this, text, AppProduct->NameText(), BB_OK, BI_ERROR);
        return false;
    }
    // The local group and user files are the ones the program works on: nothing is fetched.
    StatusBar->SetSimpleText("");
    return true;
}
