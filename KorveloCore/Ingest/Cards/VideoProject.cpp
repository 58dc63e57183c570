/*
 * Decides which files of a card are video material, and holds the folder names and frame
 * arithmetic that go with it. Paths are compared as lists of cleaned components, never as raw
 * text, and no file is opened: names and extensions settle everything.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Support/FileName.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace VideoProject {

namespace {

// Empty parts are skipped, so a leading or trailing slash makes no difference: "/Volumes/CARD/"
// gives "Volumes" and "CARD".
QStringList componentsOf(const QString &path)
{
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The components of `path` below `root`; none when it does not lie there.
std::optional<QStringList> below(const QString &path, const QString &root)
{
    const QStringList base = componentsOf(root);
    const QStringList components = componentsOf(path);
    // The size test must come first, since std::equal reads as many components as the root has.
    // Whole components are compared, so "/CARD2/a" does not lie below "/CARD".
    if (components.size() < base.size() || !std::equal(base.begin(), base.end(), components.begin()))
        return std::nullopt;
    return components.mid(base.size());
}

// Only the file's components are put in upper case, so the folder table has to be. The file must
// lie deeper than the folder itself, hence the strict size test.
bool isInVideoCardFolder(const QStringList &relative)
{
    return std::any_of(videoCardFolders().begin(), videoCardFolders().end(), [&](const QString &path) {
        const QStringList folder = path.split(QLatin1Char('/'));
        return folder.size() < relative.size()
               && std::equal(folder.begin(), folder.end(), relative.begin(),
                             [](const QString &name, const QString &component) { return name == component.toUpper(); });
    });
}

bool isPhoto(const SourceFile &file)
{
    return CardScanner::imageExtensions().contains(file.ext().toLower());
}

} // namespace

QString root()
{
    return QStringLiteral("Video");
}

QString reports()
{
    return QStringLiteral("Reports");
}

const QStringList &videoCardFolders()
{
    static const QStringList folders = {
        QStringLiteral("PRIVATE/M4ROOT"), QStringLiteral("PRIVATE/AVCHD"), QStringLiteral("AVCHD"),   QStringLiteral("XDROOT"),
        QStringLiteral("CONTENTS"),       QStringLiteral("CLIPS001"),      QStringLiteral("PRIVATE/XDROOT"),
    };
    return folders;
}

bool isVideoFile(const QString &path)
{
    return Video::extensions().contains(FileName::lowerExtension(path));
}

QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &root)
{
    QSet<QString> found;
    // A single photo switches this off, and then only files below the video card folders are
    // found.
    const bool videoOnlyCard = std::none_of(files.begin(), files.end(), isPhoto)
                               && std::any_of(files.begin(), files.end(), [](const SourceFile &file) { return isVideoFile(file.url); });
    for (const SourceFile &file : files) {
        const std::optional<QStringList> relative = below(file.url, root);
        if (videoOnlyCard || (relative && isInVideoCardFolder(*relative)))
            found.insert(file.url);
    }
    return found;
}

QString relativePath(const SourceFile &file, const QString &root)
{
    const std::optional<QStringList> relative = below(file.url, root);
    return relative ? relative->join(QLatin1Char('/')) : FileName::name(file.url);
}

FrameDuration frameDuration(double fps)
{
    // 29.97003 lies within 0.01 of 29.97 and gives 1001/30000; 30 is 0.03 away and gives 1/30.
    for (const auto &[rate, timescale] : {std::pair{23.976, 24000}, {29.97, 30000}, {59.94, 60000}, {119.88, 120000}}) {
        if (std::abs(fps - rate) <= 0.01)
            return {1001, timescale};
    }
    // Rates no clip has (infinite, or beyond any frame count) take the one-second frame.
    const double rounded = std::round(fps);
    // NaN and the 0 of a clip without a video stream end here too. The upper bound keeps the cast
    // below in range.
    if (!std::isfinite(rounded) || rounded < 2 || rounded > 1e9)
        return {1, 1};
    return {1, std::int64_t(rounded)};
}

} // namespace VideoProject
