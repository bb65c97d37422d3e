// The sixteen configuration values, one per INI key; slot number = key number.
#pragma once

#include <memory>

template <class T>
class TArray;

// Slots of the configuration table (the key texts are NameTable[0..15]).
enum ConfigSlot : int {
    CfgLanguage = 0,
    CfgGaz = 1,
    CfgUnit = 2,
    CfgCheckId = 3,
    CfgEvaluate = 4,
    CfgStart = 5,
    CfgLevel = 6,
    CfgIpServ = 7,
    CfgIpPort = 8,
    CfgRootDir = 9,
    CfgDirectory = 10,
    CfgEditor = 11,
    CfgFlag = 12,
    CfgSymbol = 13,
    CfgResolution = 14,
    CfgRandom = 15,
};
inline constexpr int ConfigSlotCount = 16;

class Config {
public:
    // Sixteen empty values.
    Config();
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Stores a copy of the value, verbatim; false (array Error 1) for a slot outside 0..15.
    // The replaced text is freed, so a pointer from Get stays valid only until its slot changes.
    bool Set(int slot, const char* value);
    // The slot of the first key text a line begins with (case ignored, over the key's
    // length); -1 for none.
    static int KeySlot(const char* line);
    // A line of KeySlot's slot sets it to the rest of the line; false and nothing changed
    // when no key matches.
    bool ParseLine(const char* line);
    // The value of a slot; the empty text for a slot outside the table. Never null.
    const char* Get(int slot) const;
    // Every value back to the empty text.
    void Clear();

    // The texts themselves, owned by this object; read them through At or Get, change them
    // only through Set.
    std::unique_ptr<TArray<char*>> Values;
};

// The program-wide configuration, built before the first form.
extern Config AppConfig;
