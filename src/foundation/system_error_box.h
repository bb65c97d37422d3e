// A box with the system's text for an error code as its caption and the caller's text.
#pragma once

// A negative code stands for the last error of the runtime.
void SystemErrorBox(const char* text, int code);
