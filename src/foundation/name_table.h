// The key texts of the INI files and the file-name patterns the modules build paths from.
#pragma once

inline constexpr int NameTableSize = 47;

// Slots 0..15 are the INI key texts ("Language=" ... "Random="), in ConfigSlot order.
// Slots that nothing reads hold the empty text.
extern const char* const NameTable[NameTableSize];

enum NameSlot : int {
    NtProductTable = 16,       // "PRODUCT.DAT"
    NtPasswordText = 17,       // "PWD.DAT"
    NtBitmap = 19,             // "BMP\%s.BMP"
    NtMask = 20,               // "BMP\MASK\%s.BMP"
    NtIcon = 21,               // "BMP\%s.ICO"
    NtSound = 22,              // "SND\%s.WAV"
    NtVideo = 23,              // "AVI\%s.AVI"
    NtGasList = 24,            // "%s\FLUID.DAT": folder
    NtProgramIni = 25,         // "%s.INI": program path without extension
    NtGroupIni = 26,           // "%s\INI.%03d": data folder, group
    NtUserIni = 27,            // "%s\INI%03d.%03d": data folder, user, group
    NtScoreFile = 28,          // "%s\SCO%03d.%03d"
    NtHistoryFile = 29,        // "%s\HST%03d.%03d"
    NtUserContext = 30,        // "%s\CTX\CTX%03d.%03d"
    NtQuestionContext = 31,    // "%s\CTX\%sS%02dQ%02dN%d.CTX"
    NtScript = 32,             // "%s\LDE\%s%s"
    NtGroupFile = 34,          // "%s\%s\%s\GROUP"
    NtUserFile = 35,           // "%s\%s\%s\USERS"
    NtCatalogue = 36,          // "MSG\%s\%s.MSG"
    NtHelpDocument = 37,       // "MSG\%s\%s.PDF"
    NtPrefixedCatalogue = 38,  // "MSG\%s\%s%s.MSG"
    NtCommonDocument = 39,     // "MSG\%s\COMMON\%s\%s.PDF"
    NtStepCatalogue = 43,      // "MSG\%s\%sSTEP%02d.MSG"
    NtStepCatalogueRun = 46,   // same text as slot 43
};
