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

int ReadIniLines(const char* path, const std::function<void(int number, const std::string& line)>& each) {
    TLogerr reader(path != nullptr ? path : "", IOF_KEEP, '\n');
    if (!reader.IsOpen) return IniFileUnopened;
    if (reader.Utf16) return IniFileUtf16;
    std::string line;
    while (reader.ReadLine(line, 0)) {
        // The text stream reads CR LF as LF; a CR it leaves (CR CR LF, or a CR that ends the
        // file) is no part of a value either.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        each(static_cast<int>(reader.LastLineRead()), line);
    }
    return IniFileRead;
}

int ApplyIniFile(Config& config, const char* path) {
    return ReadIniLines(path, [&config](int, const std::string& line) { config.ParseLine(line.c_str()); });
}

std::string IniFileText(const Config& config) {
    std::string text;
    for (int slot = 0; slot < ConfigSlotCount; ++slot)
        text.append(NameTable[slot]).append(config.Get(slot)).push_back('\n');
    return text;
}
