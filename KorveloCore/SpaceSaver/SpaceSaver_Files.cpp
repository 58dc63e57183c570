/*
 * Finds the JPEGs in a folder and answers small questions about them for the rest of Space Saver.
 * A scan walks the folder, sorts the paths whose extension fits and counts the other files. Pixel
 * dimensions and byte sizes read here feed the estimate and the resizing. The bounds of the scale
 * search and the wording of the choices for photos over a size limit are defined here too, and
 * that wording is also what turns a text back into a choice.
 */
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "Platform/Text/TextOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace SpaceSaver {

namespace {

// Links are neither followed nor counted: a link into a folder above would loop, and
// one to a file elsewhere would have Space Saver rewrite a photo outside the folder.
constexpr QDir::Filters listed = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

void collect(const QString &folder, bool deep, Scan &scan)
{
    for (const QFileInfo &item : QDir(folder).entryInfoList(listed, QDir::NoSort)) {
        if (item.isDir()) {
            if (deep)
                collect(item.filePath(), true, scan);
        } else if (item.isFile()) {
            if (isJPEG(item.filePath()))
                scan.jpegs.append(item.filePath());
            else
                ++scan.others;
        }
    }
}

} // namespace

// Kept as natural logarithms because the search moves over ln(scale): the scales run from 2 to
// 300, and std::exp turns a point back into a scale.
const double lowest = std::log(2.0);
const double highest = std::log(300.0);

bool isJPEG(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == u"jpg" || extension == u"jpeg" || extension == u"jpe";
}

Scan scan(const QString &folder, bool deep)
{
    Scan found;
    collect(folder, deep, found);
    // Entries arrive unsorted, folder by folder, so the whole list is put in order once at the
    // end.
    std::sort(found.jpegs.begin(), found.jpegs.end(), TextOrder::less);
    return found;
}

QStringList eachOnce(const QStringList &jpegs)
{
    QSet<QString> seen;
    QStringList once;
    for (const QString &jpeg : jpegs) {
        // "a/./b.jpg" and "a//b.jpg" both become "a/b.jpg" and count as one. The first keeps its
        // place in the list. Links aren't resolved, so two names for one file both stay.
        const QString cleaned = QDir::cleanPath(jpeg);
        if (!seen.contains(cleaned)) {
            seen.insert(cleaned);
            once.append(cleaned);
        }
    }
    return once;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() ? file.size() : 0;
}

std::optional<std::pair<int, int>> dimensions(const QString &path)
{
    ImageSource source(path);
    const auto &properties = source.properties();
    if (!properties)
        return std::nullopt;
    const QVariant width = properties->top.value(QStringLiteral("PixelWidth"));
    const QVariant height = properties->top.value(QStringLiteral("PixelHeight"));
    // A missing property is an invalid QVariant and fails this test as well, so the caller gets
    // nothing rather than a size of 0 by 0.
    if (width.typeId() != QMetaType::LongLong || height.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return std::pair<int, int>(int(width.toLongLong()), int(height.toLongLong()));
}

QString text(TooBig tooBig)
{
    switch (tooBig) {
    case TooBig::shrink:
        return QStringLiteral("Make them smaller to fit");
    case TooBig::fitAnyway:
        return QStringLiteral("Fit the size anyway");
    case TooBig::leave:
        return QStringLiteral("Leave them as they are");
    }
    return {};
}

QList<TooBig> allTooBig()
{
    return {TooBig::shrink, TooBig::fitAnyway, TooBig::leave};
}

std::optional<TooBig> tooBigFrom(const QString &words)
{
    for (TooBig each : allTooBig())
        if (text(each) == words)
            return each;
    return std::nullopt;
}

} // namespace SpaceSaver
