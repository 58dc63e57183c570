/*
 * Splits paths at the last "/" and the last ".", and turns outside text into names a folder can
 * hold. The stem and extension functions share extensionPoint(), so they agree on where an
 * extension begins. safePath() passes each level through safe(), and everything works on text
 * alone, without looking at the disk.
 */
#include "KorveloCore/Support/FileName.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <QStringList>

#include <algorithm>

namespace FileName {

namespace {

qsizetype nameStart(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// Index of the point that starts the extension, or -1.
qsizetype extensionPoint(const QString &path)
{
    const qsizetype start = nameStart(path);
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    // The point must lie after the name's first character: in "a.b/c" the point at 1 comes before
    // the name's start at 4, so it belongs to the folder.
    return point > start ? point : -1;
}

QString withoutLeadingPoints(QString text)
{
    // Trimming can bare another point and removing points can bare another blank, so both repeat
    // until neither is left: ". .a" ends as "a".
    for (;;) {
        text = UnicodeText::trimSpaces(text);
        if (!text.startsWith(QLatin1Char('.')))
            return text;
        while (text.startsWith(QLatin1Char('.')))
            text.remove(0, 1);
    }
}

} // namespace

bool isBreakOrControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

QString safe(const QString &text, const QString &fallback)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/'))
            kept.append(QLatin1Char('-'));
        else if (!isBreakOrControl(c))
            kept.append(c);
    }
    // Leading points go before the cut, so they use up none of the bytes; the outer trim then
    // removes a blank the cut may have left at the end.
    const QString cleaned =
        UnicodeText::trimSpaces(UnicodeText::truncatedUtf8(withoutLeadingPoints(kept), maxNameBytes));
    return cleaned.isEmpty() ? fallback : cleaned;
}

QString safePath(const QString &path)
{
    QStringList levels;
    for (const QString &level : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString name = safe(level, QString());
        if (!name.isEmpty())
            levels.append(name);
    }
    return levels.join(QLatin1Char('/'));
}

QString fitted(const QString &stem, const QString &tail)
{
    // The room is counted in UTF-8 bytes, not characters: a tail of ".jpg" leaves 255 - 4 = 251
    // for the stem.
    return UnicodeText::truncatedUtf8(stem, maxNameBytes - tail.toUtf8().size()) + tail;
}

QString name(const QString &path)
{
    return path.mid(nameStart(path));
}

QString stem(const QString &path)
{
    const qsizetype start = nameStart(path);
    const qsizetype point = extensionPoint(path);
    return point < 0 ? path.mid(start) : path.mid(start, point - start);
}

QString extension(const QString &path)
{
    const qsizetype point = extensionPoint(path);
    return point < 0 ? QString() : path.mid(point + 1);
}

QString lowerExtension(const QString &path)
{
    return UnicodeText::toLower(extension(path));
}

QString withoutExtension(const QString &path)
{
    const qsizetype point = extensionPoint(path);
    return point < 0 ? path : path.left(point);
}

QString folder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/a" the part before the slash is empty, which would read as no folder.
    if (slash == 0)
        return QStringLiteral("/");
    return slash < 0 ? QString() : path.left(slash);
}

bool plainLess(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates stand for scalars above every other UTF-16 unit: lift them past
        // U+E000...U+FFFF before comparing.
        if (x >= 0xd800 && y >= 0xd800) {
            // U+E000 becomes 0xD800 and U+FFFF becomes 0xF7FF, while the surrogate 0xD800 becomes
            // 0xF800 and so sorts above both.
            x = x >= 0xe000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xe000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace FileName
