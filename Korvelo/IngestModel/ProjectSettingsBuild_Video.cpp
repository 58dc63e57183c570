// Video clips of a project's cards go to a roll folder per card, under the video ingest's
// camera letters.
#include "Korvelo/IngestModel/ProjectSettingsBuild.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "Platform/Errors/Error.h"

#include <algorithm>

namespace {

// The first clip of the serial most clips carry; the first clip when none has one.
const SourceFile &representative(const QList<SourceFile> &videos)
{
    // The list must not be empty. A clip replaces the best one only with a strictly higher count,
    // so a tie keeps the serial met first: clips with no serial, A, B, B end at the first B clip.
    QMap<QString, int> counts;
    for (const SourceFile &video : videos)
        if (!video.serial.isEmpty())
            ++counts[video.serial];
    const SourceFile *best = &videos.first();
    int bestCount = 0;
    for (const SourceFile &video : videos) {
        if (!video.serial.isEmpty() && counts[video.serial] > bestCount) {
            best = &video;
            bestCount = counts[video.serial];
        }
    }
    return *best;
}

} // namespace

// Works out one roll folder per card: the main clip names the camera, the registry turns the
// camera into a letter, and the letter with the card's key gives the roll. Without a video setup,
// or when no card ends up with a roll, the settings stay as the photo route left them.
void ProjectSettingsBuild::videoRolls(IngestSettings &settings, IngestSettingsBuilder::Result &result)
{
    const std::shared_ptr<const VideoRolls> &video = m_input.video;
    if (!video)
        return;
    const std::shared_ptr<VideoRolls::Registry> registry = video->load(m_snapshot->project.folder);
    QMap<int, QString> rolls;
    for (int card = 0; card < m_input.cards.size(); ++card) {
        const IngestSettingsBuilder::Card &source = m_input.cards[card];
        const QSet<QString> clips = video->videoFiles(source.corrected, source.url);
        QList<SourceFile> videos;
        for (const SourceFile &file : source.corrected)
            if (clips.contains(file.url) && VideoProject::isVideoFile(file.url))
                videos.append(file);
        if (videos.isEmpty())
            continue;
        const SourceFile &first = representative(videos);
        // Without a serial the card's name stands in for the camera, so cards with different names
        // count as different cameras.
        const QString camera = first.serial.isEmpty() ? QStringLiteral("unknown:") + source.name : first.serial;
        QString letter;
        try {
            letter = registry->letter(camera);
        } catch (const Korvelo::Error &) {
            // Every letter from A to ZZ is taken: the card's clips stay with its photos
            // rather than under another camera's letter.
            continue;
        }
        const QString roll = registry->roll(video->cardKey(camera, videos), letter);
        // The roll is filed under the day of its earliest clip, so a card whose clips run past
        // midnight still goes to one folder.
        const auto earliest = std::min_element(videos.cbegin(), videos.cend(), [](const auto &a, const auto &b) {
            return a.captureDate < b.captureDate;
        });
        const QString owner = FolderPlan::safe(IngestNames::owner(first));
        // A serial starting with "model:" still identifies the camera for its letter, but is left
        // out of the folder name.
        const QString serialNumber = first.serial.startsWith(QStringLiteral("model:")) ? QString() : first.serial;
        rolls.insert(card, QStringList{video->root(), m_snapshot->day(earliest->captureDate, owner), owner,
                                       FolderPlan::safe(video->cameraFolder(letter, first.camera, serialNumber)), roll}
                               .join(QLatin1Char('/')));
    }
    if (rolls.isEmpty())
        return;
    result.videoRegistry = registry;
    // The callback owns a copy of the finished map and goes by card position alone. A card without
    // a roll gets no value.
    settings.videoRoll = [rolls](int card, const QList<SourceFile> &) -> std::optional<QString> {
        const auto found = rolls.constFind(card);
        return found == rolls.cend() ? std::nullopt : std::optional<QString>(*found);
    };
}
