#include <exception>

#include "app/orv_win.h"
#include "app/program_arguments.h"
#include "app/program_objects.h"
#include "engine/avi.h"
#include "forms/about.h"
#include "forms/confirm.h"
#include "forms/list_user.h"
#include "forms/pass.h"
#include "forms/user_opt.h"
#include "foundation/msg_box.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    SetProgramArguments(argc, argv);
    MakeProgramObjects();
    try {
        ui::Application->Initialize();
        // The main window first: it becomes the main form, and its start-up runs before the
        // other forms exist.
        ui::Application->CreateForm(OrvWin);
        ui::Application->CreateForm(Apropos);
        ui::Application->CreateForm(WinBox);
        ui::Application->CreateForm(UsrList);
        ui::Application->CreateForm(EditView);
        ui::Application->CreateForm(AVIview);
        ui::Application->CreateForm(Passwd);
        ui::Application->CreateForm(UserOption);
        ui::Application->Run();
    } catch (const std::exception& error) {
        ui::Application->ShowException(error.what());
    }
    FreeProgramConfiguration();
    ui::Application->DestroyForms();
    return 0;
}
