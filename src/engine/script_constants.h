// The named constants that M operands of a compiled script index, and the cursor names.
#pragma once

#include <cstdint>

inline constexpr int ColourCount = 7;
inline constexpr const char* ColourNames[ColourCount] = {"WHITE", "BLACK", "GRAY", "RED", "BLUE", "YELLOW", "GREEN"};
// Windows colour values, red in the low byte; GRAY is the system button-face colour.
inline constexpr uint32_t ColourValues[ColourCount] = {0xFFFFFF, 0, 0x8000000F, 0xFF, 0xFF0000, 0xFFFF, 0xFF00};

inline constexpr int SoundModeTableSize = 4;
inline constexpr const char* SoundModeNames[SoundModeTableSize] = {"SYNC", "ASYNC", "LOOP", "STOP"};
inline constexpr unsigned SoundModeFlags[SoundModeTableSize] = {0, 1, 8, 16};
inline constexpr unsigned SndFlagAsync = 1;
inline constexpr unsigned SndFlagLoop = 8;
inline constexpr unsigned SndFlagStop = 16;

inline constexpr int DialogKindCount = 3;
inline constexpr const char* DialogKindNames[DialogKindCount] = {"OK", "YESNO", "YESNOCANCEL"};
// Buttons kinds of the program's message box.
inline constexpr int16_t DialogKindButtons[DialogKindCount] = {3, 8, 16};

inline constexpr int CursorNameCount = 5;
inline constexpr const char* CursorNames[CursorNameCount] = {"DEFAULT", "ARROW", "HOURGLASS", "CROSS", "NODROP"};
inline constexpr int CursorValues[CursorNameCount] = {0, -2, -11, -3, -13};

// Operand tags of command operands.
inline constexpr int16_t TAG_VAR = 4;
inline constexpr int16_t TAG_SHORT = 5;
inline constexpr int16_t TAG_REAL = 6;
inline constexpr int16_t TAG_TEXT = 7;
