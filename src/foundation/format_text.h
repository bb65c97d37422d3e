// printf-style formatting into a string of exactly the length the text needs.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// False when the format cannot be formatted; out is then empty.
inline bool FormatText(std::string& out, const char* format, va_list args) {
    out.clear();
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return false;
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
    return true;
}

// printf-style formatting of the arguments; empty when the format cannot be formatted.
__attribute__((format(printf, 1, 2))) inline std::string FormattedText(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    FormatText(out, format, args);
    va_end(args);
    return out;
}
