/*
 * Finds a device's UUID and label by searching udev's link folders backwards, from the device to
 * the link that points at it. of resolves the device once, linkTo compares each link's resolved
 * target with it, and decodedName turns the matching link's name into text.
 */
#include "Platform/Drives/FileSystemIds.h"

#include <QDir>
#include <QFileInfo>

namespace FileSystemIds {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The name of the link in `folder` that points at `canonicalDevice`.
std::optional<QString> linkTo(const QString &folder, const QString &canonicalDevice)
{
    const QDir links(folder);
    // System is needed because links to device nodes are not listed as plain files.
    for (const QString &name : links.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(links.filePath(name)).canonicalFilePath() == canonicalDevice)
            return decodedName(name);
    }
    return std::nullopt;
}

} // namespace

QString decodedName(const QString &linkName)
{
    // Bytes are gathered first and decoded together, since one character may span several escapes:
    // "\xc3\xa9" is two bytes but the single letter é.
    QByteArray bytes;
    for (qsizetype i = 0; i < linkName.size(); ++i) {
        const bool escape = linkName.at(i) == u'\\' && i + 3 < linkName.size() && linkName.at(i + 1) == u'x'
            && isHexDigit(linkName.at(i + 2)) && isHexDigit(linkName.at(i + 3));
        if (!escape) {
            bytes += linkName.mid(i, 1).toUtf8();
            continue;
        }
        bytes += char(linkName.mid(i + 2, 2).toInt(nullptr, 16));
        i += 3;
    }
    return QString::fromUtf8(bytes);
}

Ids of(const QString &device, const QString &folder)
{
    if (!device.startsWith(QLatin1Char('/')))
        return {};
    // An empty result must stop here: a dangling link also resolves to empty and would match it.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    return {linkTo(folder + QStringLiteral("/by-uuid"), canonical), linkTo(folder + QStringLiteral("/by-label"), canonical)};
}

} // namespace FileSystemIds
