/*
 * Sorts file paths by kind into photos, videos and other files, and words the totals as an English
 * phrase for a sentence. Paths go through add() one at a time, counts can be summed, and text()
 * and verb() read the totals.
 */
#include "KorveloCore/Ingest/Cards/IngestCount.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Support/FileName.h"

#include <QLocale>

namespace {

// Sidecars that go uncounted, so a raw file with its "xmp" is one photo, not two files.
bool isIngestCompanion(const QString &lowerExtension)
{
    static const QSet<QString> companions{QStringLiteral("xmp"), QStringLiteral("wav"), QStringLiteral("thm")};
    return companions.contains(lowerExtension);
}

bool isIngestPicture(const QString &lowerExtension)
{
    return FileKinds::rawExtensions().contains(lowerExtension) || FileKinds::jpegExtensions().contains(lowerExtension)
        || FileKinds::otherImageExtensions().contains(lowerExtension);
}

// Grouped even where the locale would leave it out (the C locale's default): "1,204 photos".
QString countedIngestWord(int count, const QString &word)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

IngestCount IngestCount::of(const QStringList &paths)
{
    IngestCount count;
    for (const QString &path : paths)
        count.add(path);
    return count;
}

// Sidecars alone would count as nothing, so here they become other files: two lone "xmp" paths
// give "2 files".
IngestCount IngestCount::staying(const QStringList &paths)
{
    IngestCount count = of(paths);
    if (count.isEmpty())
        count.otherFiles = int(paths.size());
    return count;
}

void IngestCount::add(const QString &path)
{
    const QString extension = FileName::lowerExtension(path);
    // Video is asked first, so a path that is both counts once, as a video.
    if (Video::isVideo(path))
        ++videos;
    else if (isIngestPicture(extension))
        ++photos;
    else if (!isIngestCompanion(extension))
        ++otherFiles;
}

IngestCount &IngestCount::operator+=(const IngestCount &other)
{
    photos += other.photos;
    videos += other.videos;
    otherFiles += other.otherFiles;
    return *this;
}

QString IngestCount::text(const QString &adjective) const
{
    QStringList parts;
    // An empty count still says "0 photos", which also keeps `parts` filled for first() and
    // takeLast() below.
    if (photos > 0 || isEmpty())
        parts.append(countedIngestWord(photos, QStringLiteral("photo")));
    if (videos > 0)
        parts.append(countedIngestWord(videos, QStringLiteral("video")));
    if (otherFiles > 0)
        parts.append(countedIngestWord(otherFiles, QStringLiteral("file")));
    // The adjective goes after the first number only: "3 new photos, 1 video and 2 files".
    if (!adjective.isEmpty())
        parts.first().insert(parts.first().indexOf(QLatin1Char(' ')) + 1, adjective + QLatin1Char(' '));
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString IngestCount::verb() const
{
    // Begins with a space to follow text() directly; zero takes the plural.
    return total() == 1 ? QStringLiteral(" was") : QStringLiteral(" were");
}
