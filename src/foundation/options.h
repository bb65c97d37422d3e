// The option scanners over the command line and over the words of Flag=, and the option bits.
#pragma once

#include <cstdint>

template <class T>
class TArray;

inline constexpr uint32_t OPT_DEBUG = 0x1;           // D
inline constexpr uint32_t OPT_AUTO = 0x2;            // x
inline constexpr uint32_t OPT_LANGMENU = 0x4;        // i
inline constexpr uint32_t OPT_NOSPLASH = 0x20;       // w
inline constexpr uint32_t OPT_QCONTEXT = 0x80;       // C
inline constexpr uint32_t OPT_TRACE = 0x100;         // r
inline constexpr uint32_t OPT_SILENT = 0x200;        // S
inline constexpr uint32_t OPT_PREVBUTTON = 0x400;    // b
inline constexpr uint32_t OPT_NOSCENE = 0x800;       // g
inline constexpr uint32_t OPT_FIXEDRUN = 0x1000;     // command-line s
inline constexpr uint32_t OPT_OPTIONMENU = 0x4000;   // e
inline constexpr uint32_t OPT_NOQCONTEXT = 0x10000;  // t

// The option bits of this run; 0 until the start-up scan sets them.
extern uint32_t OptionFlags;

// The value of the option last returned by GetOpt / GetOptWords, or null. It points into
// the scanned word itself.
extern char* OptArg;
extern char* WordOptArg;

// Each scanner returns the next option letter, '?' for a letter not in the options or a
// missing value, and -1 when the scan is over. Their scan state is program-wide and kept
// between calls, so each scans its words once per run.
int GetOpt(int argc, char** argv, const char* options);
int GetOptWords(TArray<char*>& words, const char* options);

// Puts both scanners back to their initial state (for tests).
void ResetOptionScans();
