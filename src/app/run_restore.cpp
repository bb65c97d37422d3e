// Restoring a continued run: its score file and the scene it was left in.
#include <string>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/system_error_box.h"
#include "records/user_log.h"

void TOrvWin::RestoreScore() {
    if (RunFromCD != 0 || !RunLog) return;
    const std::string path = ScoreFileOf(UserRec);
    if (RunLog->ReadScore(path, UserRec.QuestionTotal)) return;
    if (WinBox != nullptr)
        WinBox->ShowBox(CommonText(CM_SCORE_FILE_FAILED, {"rd", path}).c_str(),
                        CommonText(CM_PROGRAM_BOX_CAPTION).c_str(), BB_OK, BI_ERROR, 0, nullptr);
    if ((OptionFlags & OPT_TRACE) != 0 && TraceLog)
        TraceLog->Print(">restoreScore> %d %d", UserRec.QuestionTotal, UserLogQuestions);
}

void TOrvWin::RestoreContext() {
    if (!Engine || (UserRec.Step == 1 && UserRec.Question == 0)) return;
    const std::string productDir = ProductDirectory();
    const bool debug = (OptionFlags & OPT_DEBUG) != 0;
    if ((OptionFlags & OPT_NOQCONTEXT) == 0) {
        const std::string name =
            QuestionContextPath(productDir, ConfigText(CFG_DIRECTORY), UserRec.Step, UserRec.Question);
        if (Engine->LoadScene(name)) return;
        if (debug) SystemErrorBox(name.c_str(), -1);
    }
    const std::string name = UserContextPath(productDir, UserRec.UserId, UserRec.GroupId);
    if (!Engine->LoadScene(name) && debug) SystemErrorBox(name.c_str(), -1);
}
