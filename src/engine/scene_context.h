// Helpers shared by the save, restore and replay of scene context files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/vte_messages.h"

class TVTE;
class Sprite;

// Length of a value written fixed-point with 7 significant digits and that many decimals,
// as the display code reserves its width.
int FixedTextLength(double value, int decimals);

// A file-name pattern of the name table with each "%s" replaced by the next part, cut to a
// path's length.
std::string FillPattern(const char* pattern, std::initializer_list<std::string_view> parts);

// Rebuilds the pop-up menu of a restored object from its tag's message file: the tag name
// (shown only with option D), message 0 as the default item, a separator, then one item per
// line of message 1 from its second line on. A missing file is shown in the program's
// message box and leaves the menu empty.
void RestoreTagMenu(TVTE& engine, Sprite& object);

// A trace line of the engine's log, with option r only.
void TraceContextLine(const TVTE& engine, const std::string& line);
