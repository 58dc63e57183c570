/*
 * Runs the capture date edit and the sidecar writer against real files in a temporary directory.
 * The date edit is a plain text-to-text function, so it is first checked alone, by comparing
 * strings. The fixture then hands edits to Tools::patchSidecar, which reads the sidecar, passes
 * its text to the edit and stores the result. Each file test checks three places: the reason given
 * for a refusal, the bytes of the sidecar, and the backup directory, which must exist only once an
 * old sidecar has been replaced.
 */
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

// Kept apart from the closing half so that a packet with no rdf:Description can be built too, as
// the unchanged case below needs.
const QString rdfOpen = QStringLiteral(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
const QString rdfClose = QStringLiteral("</rdf:RDF></x:xmpmeta>");

// Adds no line breaks or blanks of its own, so an expected packet can be compared with the result
// as a whole.
QString packet(const QString &description)
{
    return rdfOpen + description + rdfClose;
}

// 12:34:56.789 local time: written .78, never rounded to .79.
QDateTime fixedDate()
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789));
}

// The photo itself is never created: only its path is needed to find the sidecar, which has the
// same base name with the extension XMP.
class ToolsSidecar : public testing::Test
{
protected:
    QString photo() const { return m_dir.filePath(QStringLiteral("IMG_0001.CR3")); }
    QString sidecar() const { return m_dir.filePath(QStringLiteral("IMG_0001.XMP")); }
    // Only named here, not created, so its mere existence tells a test that a backup was made.
    QString backupRoot() const { return m_dir.filePath(QStringLiteral("Safety")); }

    // Turns the exception into a value the tests can compare. No reason means the call returned
    // normally, not that something was written: an edit that changes nothing ends the same way.
    // Other exception types pass through and fail the test.
    std::optional<XMP::WriteError::Reason> patch(const std::function<QString(const QString &)> &edit)
    {
        try {
            Tools::patchSidecar(Photo(photo()), backupRoot(), edit);
        } catch (const XMP::WriteError &error) {
            return error.reason();
        }
        return std::nullopt;
    }

    // GoogleTest builds a new fixture for each test, so no sidecar or backup is carried from one
    // test to the next; the directory is removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST(ToolsCaptureDate, setsBothDatesWhereTheyStandOrAddsThem)
{
    const QString date = QStringLiteral("2024-05-01T12:34:56.78");
    const QString ns = QStringLiteral(" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"");
    const QString ps = QStringLiteral(" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"");
    struct Row
    {
        const char *name;
        QString before;
        QString after;
    } rows[] = {
        {"attributes replaced in place",
         packet("<rdf:Description" + ns + ps
                + " exif:DateTimeOriginal=\"2020-01-01T00:00:00\" photoshop:DateCreated=\"2020-01-01\"/>"),
         packet("<rdf:Description" + ns + ps + " exif:DateTimeOriginal=\"" + date + "\" photoshop:DateCreated=\""
                + date + "\"/>")},
        {"element form kept",
         packet("<rdf:Description" + ns + ps + "><exif:DateTimeOriginal>old</exif:DateTimeOriginal>"
                + "<photoshop:DateCreated>old</photoshop:DateCreated></rdf:Description>"),
         packet("<rdf:Description" + ns + ps + "><exif:DateTimeOriginal>" + date + "</exif:DateTimeOriginal>"
                + "<photoshop:DateCreated>" + date + "</photoshop:DateCreated></rdf:Description>")},
        {"no description: unchanged", rdfOpen + rdfClose, rdfOpen + rdfClose},
    };
    // Whole packets are compared, so a change outside the two values fails as well. The old value
    // need not be a date: "old" is replaced just like "2020-01-01".
    for (const Row &row : rows)
        EXPECT_EQ(Tools::patchCaptureDate(row.before, fixedDate()), row.after) << row.name;

    // Missing properties are added, namespaces declared, and the result still parses.
    const QString added = Tools::patchCaptureDate(packet("<rdf:Description rdf:about=\"\"/>"), fixedDate());
    EXPECT_TRUE(XMP::isWellFormed(added));
    EXPECT_TRUE(added.contains("exif:DateTimeOriginal=\"" + date + "\"")) << added.toStdString();
    EXPECT_TRUE(added.contains("photoshop:DateCreated=\"" + date + "\"")) << added.toStdString();
}

TEST_F(ToolsSidecar, aMissingSidecarStartsFromTheNewSidecar)
{
    QString given;
    EXPECT_EQ(patch([&](const QString &text) {
                  given = text;
                  return Tools::patchCaptureDate(text, fixedDate());
              }),
              std::nullopt);
    // The edit saw the text a new sidecar begins with, not an empty string, so it had a packet to
    // add the date to.
    EXPECT_EQ(given, XMP::newSidecar(photo()));
    EXPECT_TRUE(contents(sidecar()).contains("2024-05-01T12:34:56.78"));
    EXPECT_FALSE(QFileInfo::exists(backupRoot())); // nothing old to keep
}

TEST_F(ToolsSidecar, anUnchangedTextIsNotWrittenAndAChangedOneKeepsTheOldOnce)
{
    const QByteArray old = packet("<rdf:Description rdf:about=\"\"/>").toUtf8();
    put(sidecar(), old);
    // Returning the text as it came must leave no backup behind, since nothing is replaced.
    EXPECT_EQ(patch([](const QString &text) { return text; }), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(backupRoot()));

    EXPECT_EQ(patch([](const QString &text) { return Tools::patchCaptureDate(text, fixedDate()); }), std::nullopt);
    EXPECT_TRUE(contents(sidecar()).contains("DateTimeOriginal"));
    // The backup repeats the sidecar's full path below the root: /tmp/x/IMG_0001.XMP is kept as
    // /tmp/x/Safety/tmp/x/IMG_0001.XMP. It holds the bytes from before the edit.
    EXPECT_EQ(contents(backupRoot() + sidecar()), old);
}

TEST_F(ToolsSidecar, badSidecarsAndBreakingEditsLeaveTheFileAlone)
{
    struct Row
    {
        const char *name;
        // Bytes rather than a QString, because \xff\xfe is not valid UTF-8 and would not survive
        // the conversion.
        QByteArray before;
        std::function<QString(const QString &)> edit;
        // NotXMP is about the text found, WouldBreakFile about the text the edit returned.
        XMP::WriteError::Reason reason;
    } rows[] = {
        {"not UTF-8", QByteArray("<x:xmpmeta>\xff\xfe</x:xmpmeta>"),
         [](const QString &text) { return Tools::patchCaptureDate(text, fixedDate()); },
         XMP::WriteError::Reason::NotXMP},
        {"not XML", QByteArray("Canon sidecar, not XML"),
         [](const QString &text) { return Tools::patchCaptureDate(text, fixedDate()); },
         XMP::WriteError::Reason::NotXMP},
        {"an edit that would not parse", packet("<rdf:Description rdf:about=\"\"/>").toUtf8(),
         [](const QString &text) { return text + QStringLiteral("<broken"); }, XMP::WriteError::Reason::WouldBreakFile},
    };
    for (const Row &row : rows) {
        put(sidecar(), row.before);
        EXPECT_EQ(patch(row.edit), row.reason) << row.name;
        EXPECT_EQ(contents(sidecar()), row.before) << row.name;
        // The rows share one directory, so a backup made by an earlier row would show up here too.
        EXPECT_FALSE(QFileInfo::exists(backupRoot())) << row.name;
    }
}
