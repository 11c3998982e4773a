// Sanitizer defaults for every test program and the programs tests start.
// The sanitizer runtimes look these functions up themselves; the options the
// environment gives still win.

// The system's GUI libraries are built without frame pointers: only full
// unwinding lets the suppressions below see where an allocation came from.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

// Leaks inside system libraries that are not ours to fix, all kept for the
// process's life: fontconfig's configuration and pattern caches, filled when
// text is first laid out; what library constructors allocate (GLib's first
// quark block, which it drops on purpose when the table grows); the
// accessibility bridge GTK starts on its first display.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:_dl_init\n"
           "leak:atk_bridge_adaptor_init\n";
}
