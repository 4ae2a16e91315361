// The font library keeps its caches for the life of the process; the leak
// checker of the sanitizer builds is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
