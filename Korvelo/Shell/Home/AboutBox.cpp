/*
 * Puts together the About message box from one rich-text string. make asks credits for the HTML,
 * which gathers the version, licence notice, library list and addresses at that moment, and
 * ProgramMark for the picture. The caller has to show the box.
 */
#include "Korvelo/Shell/Home/AboutBox.h"

#include "Korvelo/Shell/Home/AppInfo.h"
#include "Korvelo/Shell/Home/ProgramMark.h"
#include "Korvelo/Shell/Updates/ProgramVersion.h"
#include "KorveloCore/Support/LibraryVersions.h"

#include <QApplication>
#include <QMessageBox>

namespace AboutBox {

namespace {

constexpr int markSide = 64;

const QString trademarkNotice = QStringLiteral(
    "Korvelo is an independent app. Photo Mechanic is a trademark of Camera Bits, Inc.; Korvelo is not affiliated "
    "with, endorsed by or connected to Camera Bits. Lightroom is a trademark of Adobe.");

QString librariesLine()
{
    QStringList named;
    for (const LibraryVersions::Library &library : LibraryVersions::all())
        named.append(library.name + QLatin1Char(' ') + library.version);
    return named.join(QStringLiteral(" · "));
}

// Each inserted text is escaped, so a `<` or `&` in it shows as typed instead of being read as
// markup. All seven values go into a single arg call, which fills the places in one pass: a `%1`
// inside a value is not replaced in turn.
QString credits()
{
    return QStringLiteral("<p align=\"center\"><b>Korvelo</b><br>Version %1</p>"
                          "<p align=\"center\" style=\"font-size: 11pt; color: %2\">%3<br><br>%4<br><br>%5<br>%6<br><br>%7</p>")
        .arg(ProgramVersion::text().toHtmlEscaped(), QApplication::palette().color(QPalette::PlaceholderText).name(),
             librariesLine().toHtmlEscaped(), ProgramVersion::licenceNotice().toHtmlEscaped(),
             AppInfo::site().host().toHtmlEscaped(), AppInfo::supportAddress().toHtmlEscaped(),
             trademarkNotice.toHtmlEscaped());
}

} // namespace

QMessageBox *make(QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    // Closing the box deletes it, so a caller that keeps a pointer to it needs a QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Korvelo"));
    box->setAccessibleName(QStringLiteral("About Korvelo"));
    box->setTextFormat(Qt::RichText);
    box->setText(credits());
    // Needs the box to exist already, as the mark is drawn for its pixel ratio and palette.
    box->setIconPixmap(ProgramMark::pixmap(*box, markSide));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

} // namespace AboutBox
