// Linked into the suites only when they are built with the sanitizers. Libraries are never
// unloaded, so the leak check at exit can still name the library each block was allocated
// in: the desktop's OpenGL drivers and media plugins are unloaded before it runs, and their
// blocks were reported from an unknown module, where no suppression by library can reach.
extern "C" int dlclose(void *)
{
    return 0;
}
