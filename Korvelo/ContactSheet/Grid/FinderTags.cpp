#include "Korvelo/ContactSheet/Grid/FinderTags.h"

#include "Platform/Settings/Defaults.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>
#include <sys/xattr.h>

namespace FinderTags {

namespace {

struct ColourName
{
    const char *name;
    int number;
};

constexpr std::array<ColourName, 8> colourNames{{
    {"Grey", 1},
    {"Gray", 1},
    {"Green", 2},
    {"Purple", 3},
    {"Blue", 4},
    {"Yellow", 5},
    {"Red", 6},
    {"Orange", 7},
}};

// The desktop's label colours as fixed sRGB values, by colour number.
constexpr std::array<QRgb, 8> colours{{
    0x00000000, // no colour: clear
    0xff8e8e93, // grey
    0xff34c759, // green
    0xffaf52de, // purple
    0xff007aff, // blue
    0xffffcc00, // yellow
    0xffff3b30, // red
    0xffff9500, // orange
}};

std::optional<int> numberNamed(const QString &name)
{
    for (const ColourName &colour : colourNames) {
        if (name.compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return colour.number;
    }
    return std::nullopt;
}

// "name\nN": exactly one line feed, then a base-10 number (optional sign, digits only).
std::optional<int> numberAfterLineFeed(const QString &entry)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QStringList pieces = entry.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (pieces.size() != 2 || !decimal.match(pieces[1]).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = pieces[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int(number);
}

std::optional<int> numberOf(const QString &entry)
{
    const std::optional<int> number =
        entry.contains(QLatin1Char('\n')) ? numberAfterLineFeed(entry) : numberNamed(entry.trimmed());
    if (!number || *number < 1 || *number > 7)
        return std::nullopt;
    return number;
}

} // namespace

SerialQueue &queue()
{
    static SerialQueue tagReads(QStringLiteral("app.korvelo.findertags"));
    return tagReads;
}

bool enabled()
{
    return Defaults::standard().boolValue(QStringLiteral("navigatorFinderTags")).value_or(true);
}

QList<int> colourNumbers(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Asked for its size first, so a huge attribute is turned down before anything is read.
    const ssize_t size = ::getxattr(path.constData(), attribute, nullptr, 0);
    if (size < 1 || size > maxBytes)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    // The attribute may have changed between the two calls: a different length is not trusted.
    if (::getxattr(path.constData(), attribute, bytes.data(), size_t(size)) != size)
        return {};
    return parse(bytes);
}

QList<int> parse(const QByteArray &bytes)
{
    QByteArray text = bytes;
    // Some tools store the value with its C string terminator.
    while (text.endsWith('\0'))
        text.chop(1);
    QList<int> numbers;
    for (const QString &entry : QString::fromUtf8(text).split(QLatin1Char(','))) {
        const std::optional<int> number = numberOf(entry);
        if (number && !numbers.contains(*number))
            numbers.append(*number);
    }
    return numbers;
}

QColor color(int number)
{
    return QColor::fromRgba(colours[size_t(std::clamp(number, 0, 7))]);
}

} // namespace FinderTags
