/*
 * Supplies fixed texts to other modules by slot number: INI key texts, file names and printf-style
 * path patterns. It holds data only, so whoever reads a pattern slot has to fill its placeholders
 * in the order they stand there. For example, slot 27 with folder "D", user 2 and group 5 gives
 * "D\INI002.005".
 */
#include "foundation/name_table.h"

// A text's position is its slot number, so inserting or removing one shifts the later texts away
// from their NameSlot constants. The empty texts hold their places for that reason.
const char* const NameTable[NameTableSize] = {
    "Language=",
    "Gaz=",
    "Unit=",
    "CheckID=",
    "Evaluate=",
    "Start=",
    "Level=",
    "IPserv=",
    "IPport=",
    "RootDir=",
    "Directory=",
    "Editor=",
    "Flag=",
    "Symbol=",
    "Resolution=",
    "Random=",
    "PRODUCT.DAT",                   // 16
    "PWD.DAT",                       // 17
    "",                              // 18
    "BMP\\%s.BMP",                   // 19
    "BMP\\MASK\\%s.BMP",             // 20
    "BMP\\%s.ICO",                   // 21
    "SND\\%s.WAV",                   // 22
    "AVI\\%s.AVI",                   // 23
    "%s\\FLUID.DAT",                 // 24
    "%s.INI",                        // 25
    "%s\\INI.%03d",                  // 26
    "%s\\INI%03d.%03d",              // 27
    "%s\\SCO%03d.%03d",              // 28
    "%s\\HST%03d.%03d",              // 29
    "%s\\CTX\\CTX%03d.%03d",         // 30
    "%s\\CTX\\%sS%02dQ%02dN%d.CTX",  // 31
    "%s\\LDE\\%s%s",                 // 32
    "",                              // 33
    "%s\\%s\\%s\\GROUP",             // 34
    "%s\\%s\\%s\\USERS",             // 35
    "MSG\\%s\\%s.MSG",               // 36
    "MSG\\%s\\%s.PDF",               // 37
    "MSG\\%s\\%s%s.MSG",             // 38
    "MSG\\%s\\COMMON\\%s\\%s.PDF",   // 39
    "",                              // 40
    "",                              // 41
    "",                              // 42
    "MSG\\%s\\%sSTEP%02d.MSG",       // 43
    "",                              // 44
    "",                              // 45
    "MSG\\%s\\%sSTEP%02d.MSG",       // 46
};
