#include "tests/support/ProgramRun.h"
#include "tests/support/Sanitized.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Libraries only some work needs live in modules loaded on first use: a launch that has
// painted its window has mapped none of them, since each would have cost the launch its
// loading, relocation and constructors.
TEST(LaunchLibraries, APaintedLaunchMapsNoneOfTheModulesLibraries)
{
    const QTemporaryDir folder;
    const QString marks = folder.filePath(QStringLiteral("marks.txt"));
    ProgramRun run(QStringLiteral(KORVELO_BINARY));
    run.setVariable(QStringLiteral("KV_PAINT_MARKS"), marks);
    QProcess program;
    ASSERT_TRUE(run.start(program));
    ASSERT_TRUE(Wait::until([&] { return TestFiles::contents(marks).contains("window "); }, ProgramRun::startUp));
    const QByteArray mapped = TestFiles::contents(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    EXPECT_TRUE(ProgramRun::terminate(program));

    ASSERT_TRUE(mapped.contains("libQt6Widgets"));
    // OpenCV with its threads and BLAS (imaging module), FFmpeg (media module), the face
    // and text engines (analysis module), Qt Multimedia (multimedia module), libheif with its
    // HEVC and AV1 codecs (HEIF module), Tracker's SPARQL library and geocode-glib with its
    // HTTP library (desktop-services module), ZXing (QR-code module), OpenSSL, which
    // resolves thousands of names as it loads (crypto module), libzip (zip module), SQLite
    // (SQLite module), Qt Network with Kerberos and the proxy resolver (network module), GIO
    // with GModule, libffi and libmount (desktop-apps module), QtKeychain (keyring
    // module), LibRaw (RAW module), LittleCMS (colour-profiles module), Qt OpenGL and its
    // widgets (OpenGL module), and Qt's image plug-ins, which a launch's PNG icons no longer load.
    for (const char *library : {"libopencv_core", "libopenblas", "libtbb", "libavformat", "libavcodec", "libtesseract",
                                "libdlib", "libQt6Multimedia", "libheif", "libde265", "libx265", "libdav1d", "libaom",
                                "libtracker-sparql", "libgeocode-glib", "libsoup", "libnghttp2", "libjson-glib", "libZXing",
                                "libcrypto", "libssl", "libzip", "libsqlite3", "libQt6Network", "libgssapi_krb5",
                                "libkrb5", "libproxy", "libgio-2.0", "libgmodule-2.0", "libffi", "libmount",
                                "libqt6keychain", "libraw_r", "liblcms2", "libQt6OpenGL", "/imageformats/", "libmng"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    // And the libraries the program links through stand-ins that load them on first use:
    // Exiv2, libtiff, WebP, libjpeg and TurboJPEG, libplist, libxml2, xxHash, libblkid (which
    // the desktop-apps module's libmount loads too) and Qt's printing. The sanitized builds
    // link them themselves.
    if (Sanitized::any)
        return;
    for (const char *library : {"libexiv2", "libtiff", "libwebp", "libjpeg", "libturbojpeg", "libplist", "libxml2",
                                "libxxhash", "libblkid", "libQt6PrintSupport"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}
