// A box with the system's text for an error code as its caption and the caller's text.
#pragma once

#include <string>

// A negative code stands for the last error of the runtime.
void SystemErrorBox(const char* text, int code);

// The box for a text file that gives no line, being UTF-16: "PATH:1: why", invalid data.
void Utf16FileBox(const std::string& path);
