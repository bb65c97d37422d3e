#include <cstdlib>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/temporary_box.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/ini_key_line.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/product.h"
#include "records/rm_isam.h"

bool TOrvWin::ConnectServer() {
    Server.reset();
    const std::string host = AppConfig.Get(CfgIpServ);
    if (host == "127.0.0.1") return true;
    const long port = std::atol(AppConfig.Get(CfgIpPort));
    Server = std::make_unique<rmIsam>(host, static_cast<uint16_t>(port), static_cast<int32_t>(ServerTimeoutMs));
    if (!Server->Connect()) {
        std::string text = CommonMessages->Get(CmServerUnreachable, {host, static_cast<int>(port)});
        // A server nobody asked for: the program's INI file gives no IPserv= line it reads.
        const IniKeyLine server = FindIniKeyLine(ProgramIniPath(), CfgIpServ);
        if (server.number == 0) text += "\n" + server.Note();
        ShowTemporaryBox(this, text, AppProduct->NameText(), BbOk, BiError);
        return false;
    }
    // The local group and user files are the ones the program works on: nothing is fetched.
    StatusBar->SetSimpleText("");
    return true;
}

bool TOrvWin::DropLostServer() {
    if (!Server || Server->IsConnected()) return false;
    // Every record is kept locally as well, so the program goes on as if none were configured;
    // the trainee hears of it once.
    Server.reset();
    if (WinBox != nullptr)
        WinBox->ShowBox(CommonText(CmServerLost, {AppConfig.Get(CfgIpServ)}).c_str(),
                        CommonText(CmServerCaption).c_str(), BbOk, BiWarning, 0, nullptr);
    return true;
}
