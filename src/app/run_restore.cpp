// Restoring the scene a continued run was left in.
#include <string>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "app/run_texts.h"
#include "engine/vte.h"
#include "foundation/config.h"
#include "foundation/options.h"
#include "foundation/system_error_box.h"

// Tries the scene saved for this step and question first, unless OPT_NOQCONTEXT is set, and falls
// back to the user's own saved scene. At step 1 with question 0 nothing is loaded. A failed load
// shows a box only in debug mode and does not stop the caller.
void TOrvWin::RestoreContext() {
    if (!Engine || (Run.UserRec.Step == 1 && Run.UserRec.Question == 0)) return;
    const std::string productDir = ProductDirectory();
    const bool debug = (OptionFlags & OPT_DEBUG) != 0;
    if ((OptionFlags & OPT_NOQCONTEXT) == 0) {
        const std::string name =
            QuestionContextPath(productDir, ConfigText(CfgDirectory), Run.UserRec.Step, Run.UserRec.Question);
        if (Engine->LoadScene(name)) return;
        if (debug) SystemErrorBox(name.c_str(), -1);
    }
    const std::string name = UserContextPath(productDir, Run.UserRec.UserId, Run.UserRec.GroupId);
    if (!Engine->LoadScene(name) && debug) SystemErrorBox(name.c_str(), -1);
}
