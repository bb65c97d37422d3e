#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/errors.h"

int LoadIniFile() {
    const std::string path = ProgramIniPath();
    if (ApplyIniFile(AppConfig, path.c_str()) < 0) {
        SystemErrorBox(path.c_str(), static_cast<int>(rt::ERROR_FILE_NOT_FOUND));
        return -1;
    }
    return 0;
}
