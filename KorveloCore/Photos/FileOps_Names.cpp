/*
 * Splits a photo's file names into a stem and what follows it, so that copies and renames can put
 * a new stem before the same suffixes, and tells which stems a folder or a batch already uses.
 * Stems are matched in lower case, while existsIn leaves case to the file system. Nothing here
 * changes a file.
 */
#include "KorveloCore/Photos/FileOps_Names.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Photos/FolderListing.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Media360/Video.h"

#include <QFile>

#include <sys/stat.h>

namespace FileOps::Names {

namespace {

const QStringList &photoExtensions()
{
    // Built once, on first use. The order of the sets doesn't matter, as namesPhotoStem only asks
    // whether one extension matches.
    static const QStringList all = [] {
        QStringList extensions;
        for (const QSet<QString> *set : {&FileKinds::rawExtensions(), &FileKinds::jpegExtensions(),
                                         &FileKinds::otherImageExtensions(), &Video::extensions(), &PanoRig::extensions()})
            extensions += QStringList(set->cbegin(), set->cend());
        return extensions;
    }();
    return all;
}

// A photo-kind file, or one the scan and the copies give to a photo of its stem: a
// photo renamed or copied onto an orphan sidecar or memo would take its rating, crop or
// sound as its own.
bool isTakenByStem(const QString &lowerExtension)
{
    return FileKinds::isPhotoExtension(lowerExtension) || lowerExtension == QLatin1String("xmp")
        || lowerExtension == QLatin1String("wav");
}

} // namespace

QString oldStem(const QString &url)
{
    return FileName::stem(url);
}

QString suffix(const QString &file, const QString &oldStem)
{
    const QString name = FileName::name(file);
    // The dot belongs to the lead: stem IMG_1 matches img_1.JPG and gives "JPG", but not
    // IMG_10.JPG, which falls back to its extension.
    const QString lead = oldStem.toLower() + QLatin1Char('.');
    if (name.size() > lead.size() && name.toLower().startsWith(lead))
        return name.mid(lead.size());
    return FileName::extension(file);
}

// Keeps the order of `files`, since callers pair files and suffixes by index.
QStringList suffixes(const QStringList &files, const QString &oldStem)
{
    QStringList result;
    for (const QString &file : files)
        result.append(suffix(file, oldStem));
    return result;
}

QString cleaned(const QString &stem)
{
    QString result = stem;
    result.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // May leave nothing: chosenStem then keeps the old stem, and planOne plans no rename.
    return result.trimmed();
}

bool keepsItsNames(const QString &url)
{
    return PanoRig::is360File(url);
}

bool existsIn(const QString &folder, const QString &name)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &info) == 0;
}

PhotoStems photoStemsIn(const QString &folder)
{
    PhotoStems stems;
    const std::optional<QList<FolderListing::Item>> items = FolderListing::read(folder);
    if (!items)
        return stems;
    for (const FolderListing::Item &item : *items) {
        // The folder is lower-cased too, because Blocking looks up whole paths among the files
        // being moved.
        if (!item.isFolder && isTakenByStem(FileName::lowerExtension(item.name)))
            stems[FileName::stem(item.name).toLower()].append((folder + QLatin1Char('/') + item.name).toLower());
    }
    return stems;
}

bool namesPhotoStem(const QSet<QString> &names, const QString &lowerStem)
{
    for (const QString &extension : photoExtensions()) {
        if (names.contains(lowerStem + QLatin1Char('.') + extension))
            return true;
    }
    return false;
}

} // namespace FileOps::Names
