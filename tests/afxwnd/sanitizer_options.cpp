// Leak-checker settings for this program: fontconfig keeps its configuration
// and caches for the life of the process by design, so its allocations are
// not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
