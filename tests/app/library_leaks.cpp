// The font configuration library keeps a cache for the life of the process, which the leak
// checker reports once the main window's controls have measured text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
