/*
 * Builds fonts from a copy of the application font with size and weight set; outfit then swaps in
 * the display family if the font database knows it.
 */
#include "Korvelo/ProjectPanel/AppFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

namespace AppFonts {

namespace {

const QString family = QStringLiteral("Outfit");
bool registered = false;

void registerOnce()
{
    // Set before trying, so a failed registration is not repeated on every heading.
    if (registered)
        return;
    registered = true;
    const QString file = fontFile();
    if (!file.isEmpty() && QFileInfo::exists(file))
        QFontDatabase::addApplicationFont(file);
}

} // namespace

QString fontFile()
{
    const QString binary = QCoreApplication::applicationDirPath();
    return binary.isEmpty() ? QString() : QDir(binary).filePath(QStringLiteral("../share/korvelo/Fonts/Outfit.ttf"));
}

QFont system(qreal points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Rounds to whole pixels, 13.5 to 14, and keeps at least 1, since Qt rejects a pixel size of 0
    // or less.
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    return font;
}

QFont outfit(qreal points, QFont::Weight weight)
{
    registerOnce();
    QFont font = system(points, weight);
    // Asks the database rather than the registration's result, so the family installed on the
    // system serves too.
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    return font;
}

} // namespace AppFonts
