/*
 * Fills the global configuration from the program's INI file and reports a failure in a box.
 */
#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/errors.h"

void IniFileErrorBox(int read, const std::string& path, int unopenedCode) {
    // Tested first because this code is negative too and would get the wrong box.
    if (read == IniFileUtf16)
        Utf16FileBox(path);
    else if (read < 0)
        SystemErrorBox(path.c_str(), unopenedCode);
}

int LoadIniFile() {
    const std::string path = ProgramIniPath();
    const int read = ApplyIniFile(AppConfig, path.c_str());
    IniFileErrorBox(read, path, static_cast<int>(rt::ERROR_FILE_NOT_FOUND));
    return read < 0 ? -1 : 0;
}
