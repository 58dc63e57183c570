/*
 * Builds the About box, reduces its rich text to plain text and searches that for the expected
 * names, versions and notices. Program details are compared with ProgramVersion, and the Qt and
 * Exiv2 versions with what those libraries report themselves, so an upgrade needs no change here.
 */
#include "Korvelo/Shell/Home/AboutBox.h"
#include "Korvelo/Shell/Updates/ProgramVersion.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <exiv2/version.hpp>

namespace {

// The box's text is HTML; going through a document drops the tags and resolves entities, which
// could otherwise break up a phrase being searched for.
QString shownText(const QMessageBox &box)
{
    QTextDocument document;
    document.setHtml(box.text());
    return document.toPlainText();
}

} // namespace

// The box names the program, its version and licence, and the versions of the libraries it
// loaded, each one a version number (a module that failed to load would say "missing").
TEST(AboutBox, ShowsTheVersionTheLibrariesVersionsAndTheLicence)
{
    QMessageBox *box = AboutBox::make(nullptr);
    box->show();
    const QString text = shownText(*box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Korvelo"));
    EXPECT_TRUE(text.contains(QStringLiteral("Korvelo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Version ") + ProgramVersion::text())) << text.toStdString();
    EXPECT_TRUE(text.contains(ProgramVersion::licenceNotice())) << text.toStdString();
    EXPECT_FALSE(ProgramVersion::licenceNotice().isEmpty());
    // qVersion() gives the version of the Qt loaded at run time, not the one compiled against.
    EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exiv2 ") + QString::fromStdString(Exiv2::versionString()))) << text.toStdString();
    for (const char *library : {"LibRaw", "FFmpeg", "OpenCV"}) {
        SCOPED_TRACE(library);
        // Only the shape is checked, a name followed by at least major.minor.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("%1 \\d+\\.\\d+").arg(QLatin1String(library))).match(text).hasMatch())
            << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("support@korvelo.app")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lightroom is a trademark of Adobe.")));
    box->close();
}
