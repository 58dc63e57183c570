#pragma once

// Parts of the program that bring many libraries with them live in modules of their own,
// loaded on first use: "korvelo-media" reads videos through FFmpeg, "korvelo-analysis"
// finds faces and reads words, "korvelo-imaging" resizes and filters through OpenCV,
// "korvelo-multimedia" plays chimes and flat videos through Qt Multimedia, "korvelo-heif"
// reads and writes HEIF through libheif, "korvelo-desktop-services" asks the desktop's
// search index (Tracker), "korvelo-qrcodes"
// makes and reads the camera clock's QR codes through ZXing, "korvelo-crypto" hashes copies
// and checks Content Credentials through OpenSSL, "korvelo-zip" reads and writes zip
// archives through libzip (which brings OpenSSL), "korvelo-sqlite" reads Photo Mechanic 6's
// settings and makes blank Lightroom catalogues through SQLite, "korvelo-raw" renders camera
// RAW files through LibRaw, "korvelo-color-profiles" reads and applies ICC profiles through
// LittleCMS, "korvelo-network" makes HTTP requests and listens for a browser's redirect
// through Qt Network (with Kerberos and the proxy resolver), "korvelo-desktop-apps" lists
// and starts the desktop's applications through GIO, "korvelo-keyring" keeps passwords in
// the desktop's keyring through QtKeychain, "korvelo-opengl" draws the 360-degree view
// through Qt OpenGL. At launch they would load, relocate and run
// the constructors of a hundred libraries no launch needs. A module needs nothing of the
// program: every name it uses is its own, Qt's or its libraries'.
namespace LazyModule {

// The entry point `name` of `module` (its library's name without "lib" and ".so"), the
// module loaded on the first call from any thread; null when the module or the entry is
// missing, which is logged.
void *entry(const char *module, const char *name);

// The same entry as the function it is, e.g. function<bool()>("korvelo-analysis", "…").
template<typename Function> Function *function(const char *module, const char *name)
{
    return reinterpret_cast<Function *>(entry(module, name));
}

} // namespace LazyModule
