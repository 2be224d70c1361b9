// Linked into test programs that load the desktop module: the font library under Qt keeps a cache
// it never frees (the toolkit lives until the process ends by design), which the leak checker of
// the sanitizer build would report as ours. Only that library is excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
