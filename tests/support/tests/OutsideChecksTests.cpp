/*
 * Checks that the outside judges of picture files report a test failure when they cannot judge,
 * and that they see the right colours when they can. The failure tests pass a missing tool, a
 * missing file or undecodable bytes to OutsideChecks and catch the failure it records. The last
 * test decodes one fixture per format and compares a pixel with the colour the fixture declares.
 * Files live in a temporary directory owned by the test fixture, removed when each test ends.
 */
#include "tests/support/OutsideChecks.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

// The judges of rewritten files must never pass by not judging: a tool that can't start
// or gives no verdict is a failure of the test that asked.

namespace {

class OutsideChecksTest : public testing::Test
{
protected:
    QString jpeg() { return Fixtures::writeJpeg(m_dir.path(), QStringLiteral("a.jpg")); }
    QTemporaryDir m_dir;
};

// No outside program can be found while one lives.
class EmptySearchPath
{
public:
    // The old PATH is saved by the initialiser before the body overwrites it, and m_empty is
    // declared first so its directory already exists by then.
    EmptySearchPath() : m_saved(qgetenv("PATH")) { qputenv("PATH", m_empty.path().toLocal8Bit()); }
    ~EmptySearchPath() { qputenv("PATH", m_saved); }

private:
    QTemporaryDir m_empty;
    QByteArray m_saved;
};

bool near(const QColor &a, const QColor &b)
{
    // Lossy coding shifts colours slightly, so each channel may differ by up to 6: 200 against 206
    // matches, 200 against 207 does not.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

} // namespace

TEST_F(OutsideChecksTest, AToolThatCannotStartFailsTheTest)
{
    const QString file = jpeg();
    const struct
    {
        const char *tool;
        std::function<void()> check;
    } rows[] = {
        {"exiftool", [&] { OutsideChecks::warnings(file); }},
        {"exiftool", [&] { OutsideChecks::exiftool(file, QStringLiteral("XMP-xmp:Rating")); }},
        {"exiv2", [&] { OutsideChecks::exiv2Reads(file); }},
        {"jpegtran", [&] { OutsideChecks::jpegScan(file); }},
        {"djpeg", [&] { OutsideChecks::pixels(file); }},
    };
    const EmptySearchPath noTools;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tool);
        // Passes only if the call records exactly one nonfatal failure containing this text, so a
        // silent return fails here.
        EXPECT_NONFATAL_FAILURE(row.check(), " did not run");
    }
}

TEST_F(OutsideChecksTest, AFileExifToolDidNotValidateFailsTheTest)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.jpg"));
    EXPECT_NONFATAL_FAILURE(OutsideChecks::warnings(missing), "ExifTool did not validate");
    const QString file = jpeg();
    // One readable file must not hide the missing one beside it.
    EXPECT_NONFATAL_FAILURE(OutsideChecks::exiftool({file, missing}, {}), "did not validate");
}

TEST_F(OutsideChecksTest, AFileNoOutsideDecoderReadsFailsTheTest)
{
    const QString text = m_dir.filePath(QStringLiteral("a.txt"));
    TestFiles::put(text, "not a picture");
    EXPECT_NONFATAL_FAILURE(OutsideChecks::pixels(text), "no outside decoder reads");
    const QString broken = m_dir.filePath(QStringLiteral("broken.jpg"));
    // Starts with JPEG's opening markers, so the failure expected is djpeg's, not that of an
    // unknown format. The space after \xE0 ends the hex escape, which would otherwise take in the
    // c.
    TestFiles::put(broken, QByteArrayLiteral("\xFF\xD8\xFF\xE0 cut short"));
    EXPECT_NONFATAL_FAILURE(OutsideChecks::pixels(broken), "djpeg decoded no picture");
}

TEST_F(OutsideChecksTest, OutsideDecodersShowEachFixturesColour)
{
    const struct
    {
        const char *name;
        QString file;
        QColor colour;
    } rows[] = {
        {"JPEG", jpeg(), Fixtures::JpegFields().colour},
        {"TIFF", Fixtures::writeTiff(m_dir.path(), QStringLiteral("a.tif")), Fixtures::TiffFields().colour},
        {"HEIC", Fixtures::writeHeic(m_dir.path(), QStringLiteral("a.heic")), Fixtures::HeifFields().colour},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage picture = OutsideChecks::pixels(row.file);
        // Stops before a pixel is read from a null image.
        ASSERT_FALSE(picture.isNull());
        // The HEIC fixture is white on its right half.
        const QColor seen = picture.pixelColor(picture.width() / 4, picture.height() / 2);
        EXPECT_TRUE(near(seen, row.colour)) << qPrintable(seen.name()) << " for " << qPrintable(row.colour.name());
    }
}
