// The key texts of the INI files and the file-name patterns the modules build paths from.
#pragma once

inline constexpr int NameTableSize = 47;

// Slots 0..15 are the INI key texts ("Language=" ... "Random="), in ConfigSlot order.
// Slots that nothing reads hold the empty text.
extern const char* const NameTable[NameTableSize];

enum NameSlot : int {
    NT_PRODUCT_TABLE = 16,    // "PRODUCT.DAT"
    NT_PASSWORD_TEXT = 17,    // "PWD.DAT"
    NT_BITMAP = 19,           // "BMP\%s.BMP"
    NT_MASK = 20,             // "BMP\MASK\%s.BMP"
    NT_ICON = 21,             // "BMP\%s.ICO"
    NT_SOUND = 22,            // "SND\%s.WAV"
    NT_VIDEO = 23,            // "AVI\%s.AVI"
    NT_GAS_LIST = 24,         // "%s\FLUID.DAT": folder
    NT_PROGRAM_INI = 25,      // "%s.INI": program path without extension
    NT_GROUP_INI = 26,        // "%s\INI.%03d": data folder, group
    NT_USER_INI = 27,         // "%s\INI%03d.%03d": data folder, user, group
    NT_SCORE_FILE = 28,       // "%s\SCO%03d.%03d"
    NT_HISTORY_FILE = 29,     // "%s\HST%03d.%03d"
    NT_USER_CONTEXT = 30,     // "%s\CTX\CTX%03d.%03d"
    NT_QUESTION_CONTEXT = 31, // "%s\CTX\%sS%02dQ%02dN%d.CTX"
    NT_SCRIPT = 32,           // "%s\LDE\%s%s"
    NT_GROUP_FILE = 34,       // "%s\%s\%s\GROUP"
    NT_USER_FILE = 35,        // "%s\%s\%s\USERS"
    NT_CATALOGUE = 36,        // "MSG\%s\%s.MSG"
    NT_HELP_DOCUMENT = 37,    // "MSG\%s\%s.PDF"
    NT_PREFIXED_CATALOGUE = 38, // "MSG\%s\%s%s.MSG"
    NT_COMMON_DOCUMENT = 39,  // "MSG\%s\COMMON\%s\%s.PDF"
    NT_STEP_CATALOGUE = 43,   // "MSG\%s\%sSTEP%02d.MSG"
    NT_STEP_CATALOGUE_RUN = 46, // same text as slot 43
};
