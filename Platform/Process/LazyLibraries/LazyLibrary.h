#pragma once

// Libraries a launch never calls are loaded by their first call, not by the loader: the
// program links small stand-ins of their functions (generated with the build, see
// CMakeLists.txt here), each of which jumps to the real function once it is known. The
// first call of any stand-in lands in `korveloLazyResolve`, which loads the library,
// looks the function up and keeps its address for every later call. The loader would
// otherwise map, relocate and run the constructors of each library, and of the libraries
// it brings, before the first window.
extern "C" {

// One library, as the generated stand-ins lay it out: its handle once loaded, then its
// file name.
struct KorveloLazyLibrary
{
    void *handle;
    const char *fileName;
};

// Loads `library` when not yet loaded, and keeps in `function` the address of the function
// whose name the stand-ins lay out right after it (the characters follow the address), and
// returns that address. A library or a function that cannot be found ends the program with
// a message: the stand-in has no way to report it to its caller, and the installation is
// broken.
__attribute__((visibility("hidden"))) void *korveloLazyResolve(KorveloLazyLibrary *library, void **function);
}
