#include "KorveloCore/Ingest/Cards/CardScanner.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/Metadata/PhotoInfo.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>
#include <numeric>

namespace CardScanner {

namespace {

QString lowerExtension(const SourceFile &file)
{
    return file.ext().toLower();
}

int rank(const SourceFile &file)
{
    const QString ext = lowerExtension(file);
    if (FileKinds::rawExtensions().contains(ext))
        return 0;
    return imageExtensions().contains(ext) ? 1 : 2;
}

// A clip carries no Exif: its recording time and camera are in its container (or the
// camera's sidecar beside it), and only its file's date when they name neither.
std::optional<CaptureFacts> clipFacts(const SourceFile &clip)
{
    const VideoProject::Identity identity = VideoProject::identity(clip.url);
    if (!identity.date && identity.serial.isEmpty())
        return std::nullopt;
    // Local wall-clock time, as a photo's capture date is, whatever zone the clip named.
    return CaptureFacts{identity.date ? identity.date->toLocalTime() : clip.modified, identity.model, identity.serial};
}

std::optional<CaptureFacts> shotFacts(const QList<SourceFile> &files, QList<qsizetype> positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return rank(files[a]) < rank(files[b]); });
    for (qsizetype position : positions) {
        if (!imageExtensions().contains(lowerExtension(files[position])))
            continue;
        if (auto facts = readExif(files[position].url))
            return facts;
    }
    const auto clip = std::find_if(positions.cbegin(), positions.cend(),
                                   [&](qsizetype position) { return VideoProject::isVideoFile(files[position].url); });
    return clip == positions.cend() ? std::nullopt : clipFacts(files[*clip]);
}

} // namespace

// The sheet's reader, so a shot is dated and keyed by the same facts the sheet shows.
std::optional<CaptureFacts> readExif(const QString &url)
{
    const PhotoInfo info = PhotoInfo::read(url);
    const auto date = info.preciseCapture();
    if (!date)
        return std::nullopt;
    return CaptureFacts{*date, info.model, info.serial};
}

void fillMetadata(QList<SourceFile> &files)
{
    QList<QList<qsizetype>> shots;
    QHash<QByteArray, qsizetype> shotOf;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray key = files[i].shotKey();
        auto it = shotOf.constFind(key);
        if (it == shotOf.cend()) {
            it = shotOf.insert(key, shots.size());
            shots.append(QList<qsizetype>());
        }
        shots[*it].append(i);
    }
    // Each shot writes only its own slot; the list changes after every read is done.
    std::vector<std::optional<CaptureFacts>> facts(size_t(shots.size()));
    std::vector<qsizetype> order(size_t(shots.size()));
    std::iota(order.begin(), order.end(), 0);
    const QList<SourceFile> &readOnly = files;
    QtConcurrent::blockingMap(order, [&](qsizetype shot) { facts[size_t(shot)] = shotFacts(readOnly, shots[shot]); });
    for (qsizetype shot = 0; shot < shots.size(); ++shot) {
        if (!facts[size_t(shot)]) {
            const bool pictured = std::any_of(shots[shot].cbegin(), shots[shot].cend(), [&](qsizetype position) {
                return imageExtensions().contains(lowerExtension(files[position]));
            });
            for (qsizetype position : shots[shot])
                files[position].undated = pictured;
            continue;
        }
        for (qsizetype position : shots[shot]) {
            files[position].captureDate = facts[size_t(shot)]->date;
            files[position].camera = facts[size_t(shot)]->camera;
            files[position].serial = facts[size_t(shot)]->serial;
        }
    }
}

void keyUnknownCameras(QList<SourceFile> &files)
{
    // Ties go to the serial that sorts first, so the same card always keys the same way.
    QHash<QString, std::map<QString, int>> counts;
    for (const SourceFile &file : files) {
        if (!file.camera.isEmpty() && !file.serial.isEmpty())
            ++counts[file.camera][file.serial];
    }
    for (SourceFile &file : files) {
        if (file.camera.isEmpty() || !file.serial.isEmpty())
            continue;
        const auto found = counts.constFind(file.camera);
        if (found == counts.cend()) {
            file.serial = QStringLiteral("model:") + file.camera;
            continue;
        }
        file.serial = std::max_element(found->begin(), found->end(), [](const auto &a, const auto &b) {
                          return a.second < b.second;
                      })->first;
    }
}

} // namespace CardScanner
