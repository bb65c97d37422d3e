/*
 * Runs the program from start to end; a standard exception from the forms or the message loop is
 * shown, then the normal clean-up follows.
 */
#include <exception>

#include "app/program_arguments.h"
#include "app/program_objects.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    SetProgramArguments(argc, argv);
    MakeProgramObjects();
    try {
        ui::Application->Initialize();
        CreateProgramForms();
        ui::Application->Run();
    } catch (const std::exception& error) {
        ui::Application->ShowException(error.what());
    }
    FreeProgramConfiguration();
    ui::Application->DestroyForms();
    return 0;
}
