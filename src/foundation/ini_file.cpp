#include "foundation/ini_file.h"

#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/name_table.h"
#include "platform/runtime/paths.h"

std::string ProgramIniPath() {
    std::string path = rt::ProgramPath();
    const std::size_t separator = path.find_last_of("\\/:");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) path.resize(dot);
    return path + ".INI";
}

int ApplyIniFile(Config& config, const char* path) {
    TLogerr reader(path != nullptr ? path : "", IOF_KEEP, '\n');
    if (!reader.IsOpen) return -1;
    std::string line;
    while (reader.ReadLine(line, 0)) {
        // A file written on another system may still carry the CR of its CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) config.ParseLine(line.c_str());
    }
    return 0;
}

std::string IniFileText(const Config& config) {
    std::string text;
    for (int slot = 0; slot < ConfigSlotCount; ++slot)
        text.append(NameTable[slot]).append(config.Get(slot)).push_back('\n');
    return text;
}
