/*
 * Gives meaning to the opcodes of a compiled script: what each is called, which operands it takes
 * and whether it needs an object. The tables are parallel and an opcode is the position in them,
 * so opcode 3 is "MoveTo" with "N,N,N". Some names stand twice with different signatures, such as
 * "Load" at 42 ("S") and 43 ("S,N,N"), so a name alone does not settle the opcode. Inserting a row
 * shifts all later opcodes, which NoObjectOpcodes and SceneMotion repeat as plain numbers.
 */
#include "engine/script_tables.h"

// Laid out in columns, which the formatter cannot keep for a table this uneven.
// clang-format off
const char* const CommandNames[CommandCount] = {
    "Bmp",        "Ident",         "Clear",        "MoveTo",      "MoveY",       "MoveX",
    "Fix",        "Step",          "Show",         "Hide",        "Height",      "Width",
    "Flat",       "Narrow",        "SetHeight",    "SetWidth",    "SetFlat",     "SetNarrow",
    "Size",       "Trunc",         "Restore",      "Sleep",       "Awake",       "Random",
    "Random",     "SetCursor",     "ShowHint",     "HideHint",    "Hint",        "BringFront",
    "SendBack",   "Insert",        "SetPos",       "SetPosX",     "SetPosY",     "MetrixLin",
    "MetrixExp",  "Tag",           "Alea",         "AleaTerminate", "Zoom",      "ZoomBmp",
    "Load",       "Load",          "Color",        "Update",      "SaveToFile",  "SetOpaque",
    "SetTransparent", "FadeTo",    "FadeBack",     "Mask",        "Mask",        "GaugeCreateH",
    "GaugeCreateV", "GaugeDelete", "GaugeTrackBar", "Display",    "DisplayStretch", "DisplayZoom",
    "ShowMask",   "HideMask",      "ClearAllAvi",  "ClearAllBmp", "ClearAllMask", "Suspend",
    "Cursor",     "HideCursor",    "ShowCursor",   "ClipCursor",  "ClipCursor",  "CursorPos",
    "Play",       "Sync",          "Exit",         "DialogBox",   "DialogBox",   "ReadMessage",
    "ReadMessage", "Call",         "CallBack",     "Avi",         "Avi",         "Timer",
    "Refresh",    "Swap",          "ReadMetrixValue", "BmpExist",
};
// clang-format on

const char* const CommandSignatures[CommandCount] = {
    "S,N,N",     "S",     "",        "N,N,N",   "N,N",     "N,N",        // 0-5
    "",          "N",     "",        "",        "N,N",     "N,N",        // 6-11
    "N,N",       "N,N",   "N",       "N",       "N",       "N",          // 12-17
    "N,N",       "N,N",   "",        "",        "",        "",           // 18-23
    "N",         "S",     "",        "",        "S",       "",           // 24-29
    "",          "N",     "N,N",     "N",       "N",       "R,R,N,N,N",  // 30-35
    "R,R,N,N,N", "S",     "R,R,N,N", "",        "R",       "S,R",        // 36-41
    "S",         "S,N,N", "M",       "",        "S",       "",           // 42-47
    "",          "",      "",        "N",       "S,N",     "N,N,N,M",    // 48-53
    "N,N,N,M",   "",      "N,N,N",   "S",       "S,N,N",   "S,R",        // 54-59
    "",          "",      "",        "",        "",        "N",          // 60-65
    "S",         "",      "",        "N,N,N,N", "N",       "N,N",        // 66-71
    "S,M",       "",      "",        "S,M",     "S,M,N,N", "N",          // 72-77
    "N,S",       "S",     "S",       "S,N,N",   "S,N,N,M", "N",          // 78-83
    "",          "O,O",   "O,O",     "O",                                // 84-87
};

// Entry i belongs to keyword KeywordFirst + i, so "GoTo" at place 12 is 1012. A list shorter than
// KeywordCount would still compile, leaving null pointers at the end.
const char* const KeywordNames[KeywordCount] = {
    "If",       "EndIf",       "Then", "Else", "Switch",    "EndSwitch",  "Case",   "EndCase", "Loop",    "EndLoop",
    "SyncLoop", "EndSyncLoop", "GoTo", "NOP",  "TagEntete", "TagEpitete", "Symbol", "Info",    "Numline",
};

// Must keep the order of KeywordNames. Counted as one run after the command signatures, keyword
// 1008 ("Loop") is at 1008 - 912 = 96: the 88 commands, then place 8 here, "N,N".
const char* const KeywordSignatures[KeywordCount] = {
    "N,S,N", "", "", "", "", "", "N,S,N", "N", "N,N", "N", "N,N", "N", "N", "", "", "", "", "N,N,N,N", "N",
};

// Ascending opcodes. The gaps are 81 and 82, the two "Avi" forms, and 86, "ReadMetrixValue". Keep
// NoObjectOpCount equal to the number of entries: a short list would be filled up with 0, which is
// the opcode of "Bmp".
const int NoObjectOpcodes[NoObjectOpCount] = {
    57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 83, 84, 85, 87,
};
