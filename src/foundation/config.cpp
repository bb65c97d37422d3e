/*
 * Keeps the INI values as heap copies in one array, each slot numbered like its key text in
 * NameTable. A parsed line is matched by key prefix and its rest goes to Set, which Clear also
 * uses, so a replaced text is freed in one place.
 */
#include "foundation/config.h"

#include <strings.h>

#include <cstring>

#include "foundation/name_table.h"
#include "foundation/string_helpers.h"
#include "foundation/tarray.h"

Config AppConfig;

Config::Config() : Values(std::make_unique<TArray<char*>>(ConfigSlotCount)) {
    for (int slot = 0; slot < ConfigSlotCount; ++slot) AppendCopy(*Values, "");
}

Config::~Config() { FreeFieldTexts(*Values); }

bool Config::Set(int slot, const char* value) {
    // The copy is made before the old text is freed, so value may be the slot's own current text.
    char* copy = CopyText(value != nullptr ? value : "");
    const bool known = slot >= Values->Base && slot < Values->Base + static_cast<int>(Values->Count);
    char* old = known ? Values->At(slot) : nullptr;
    if (!Values->SetAt(slot, copy)) {
        delete[] copy;
        return false;
    }
    delete[] old;
    return true;
}

int Config::KeySlot(const char* line) {
    if (line == nullptr) return -1;
    for (int slot = 0; slot < ConfigSlotCount; ++slot) {
        // The lowest slot wins, and blanks before the key prevent a match.
        if (strncasecmp(line, NameTable[slot], std::strlen(NameTable[slot])) == 0) return slot;
    }
    return -1;
}

bool Config::ParseLine(const char* line) {
    const int slot = KeySlot(line);
    return slot >= 0 && Set(slot, line + std::strlen(NameTable[slot]));
}

const char* Config::Get(int slot) const {
    if (slot < Values->Base || slot >= Values->Base + static_cast<int>(Values->Count)) return "";
    const char* value = Values->At(slot);
    return value != nullptr ? value : "";
}

void Config::Clear() {
    for (int slot = 0; slot < ConfigSlotCount; ++slot) Set(slot, "");
}
