/*
 * Creates the shared objects and then the forms, and clears the configuration at the end. The
 * catalogue must exist before the forms, because the main window's start-up loads into it.
 */
#include "app/program_objects.h"

#include "app/orv_win.h"
#include "engine/avi.h"
#include "forms/about.h"
#include "forms/confirm.h"
#include "forms/list_user.h"
#include "forms/pass.h"
#include "forms/user_opt.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "platform/ui/application.h"
#include "records/record_files.h"

void MakeProgramObjects() {
    // An existing catalogue is kept, so a second call does not replace the object others point to.
    if (CommonMessages == nullptr) CommonMessages = new TMessages(std::string_view(), 0);
    MakeRecordFiles();
}

void CreateProgramForms() {
    // First in line, so the forms below do not exist yet during StartUp.
    ui::Application->CreateForm(OrvWin);
    ui::Application->CreateForm(Apropos);
    ui::Application->CreateForm(WinBox);
    ui::Application->CreateForm(UsrList);
    ui::Application->CreateForm(EditView);
    ui::Application->CreateForm(AVIview);
    ui::Application->CreateForm(Passwd);
    ui::Application->CreateForm(UserOption);
}

void FreeProgramConfiguration() { AppConfig.Clear(); }
