// Paths built from the name table's patterns: one text "%s" and up to two numbers.
#pragma once

#include <string>

std::string FormatFolderPath(const char* pattern, const std::string& folder, int first = 0, int second = 0);
// A pattern with three texts, as the group and user file paths take them.
std::string FormatFolderPath3(const char* pattern, const std::string& a, const std::string& b, const std::string& c);
