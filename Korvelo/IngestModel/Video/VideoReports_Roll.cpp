/*
 * Builds one roll's hash list, copy report and JSON record in memory from the files on the drives,
 * and leaves the writing to the caller. rollDocuments drops copies that are not in place, adds
 * entries from the roll's earlier hash list, then reads the clips among them. The camera clock has
 * to be found before the report rows and the record are built, since both use it along with the
 * corrected starts putRight leaves in the clips. trueStart and clockSentence turn that clock into
 * a corrected time and a line of text.
 */
#include "Korvelo/IngestModel/Video/VideoReports_Internal.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Ingest/Cards/VideoProject_RollRecord.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Text/TextOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace VideoReports {

namespace {

QString firstPresent(const QStringList &roots)
{
    for (const QString &root : roots)
        if (QFileInfo::exists(root))
            return root;
    return QString();
}

QString inRoll(const QString &root, const QString &folder, const QString &path)
{
    return QDir(root).filePath(folder + QLatin1Char('/') + path);
}

// A copy whose check failed is not where its name says, or not whole: only the copies in
// place are vouched for. Without a drive to look on, nothing is written anyway.
QList<RollEntry> inPlace(const QString &home, const QString &folder, const QList<RollEntry> &entries)
{
    if (home.isEmpty())
        return entries;
    QList<RollEntry> kept;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(kept), [&](const RollEntry &entry) {
        // Only presence and size are compared here: an entry of 500 bytes whose copy holds 300 is
        // dropped. The hash is carried along as given.
        const QFileInfo copy(inRoll(home, folder, entry.path));
        return copy.isFile() && copy.size() == entry.size;
    });
    return kept;
}

// A roll reported again lists what its folder already held: a re-ingest copies only the
// new clips, and the earlier entries of files still there stay. This run's entries win.
QList<RollEntry> withEarlier(const QString &home, const QString &folder, const QString &roll,
                             const QList<RollEntry> &entries)
{
    // The old list must be read before the caller writes the new one to the same path. If it held
    // A and B and this run copied B and C, the result is B, C, A: the new B replaces the old
    // entry, and A stays only if its file is still there.
    QFile earlierList(inRoll(home, folder, roll + QStringLiteral(".mhl")));
    if (home.isEmpty() || !earlierList.open(QIODevice::ReadOnly))
        return entries;
    QSet<QString> copiedNow;
    for (const RollEntry &entry : entries)
        copiedNow.insert(entry.path);
    QList<RollEntry> all = entries;
    for (const VideoProject::HashedFile &file : VideoProject::mhlFiles(QString::fromUtf8(earlierList.readAll())))
        if (!copiedNow.contains(file.path) && QFileInfo(inRoll(home, folder, file.path)).isFile())
            all.append({file.path, file.size, file.modified, file.xxh64, false});
    return all;
}

QList<VideoProject::HashedFile> hashedFiles(const QList<RollEntry> &entries)
{
    QList<VideoProject::HashedFile> files;
    for (const RollEntry &entry : entries)
        files.append({entry.path, entry.size, entry.modified, entry.xxh64});
    return files;
}

// A clip of the roll: its path inside the roll, and its copy on the primary with its facts.
struct RollClip
{
    QString path;
    VideoClock::Clip copy;
};

// The roll's clips, in file manager order, with the facts their copies on the primary give.
QList<RollClip> clips(const QString &primary, const QString &folder, const QList<RollEntry> &entries)
{
    QStringList paths;
    for (const RollEntry &entry : entries)
        if (VideoProject::isVideoFile(entry.path))
            paths.append(entry.path);
    std::stable_sort(paths.begin(), paths.end(), TextOrder::less);
    QList<RollClip> clips;
    for (const QString &path : paths) {
        const QString copy = inRoll(primary, folder, path);
        if (const auto info = VideoProject::ClipInfo::read(copy))
            clips.append({path, {copy, *info}});
    }
    return clips;
}

// The roll's camera clock, and every clip's true start by it.
std::optional<VideoClock::Result> putRight(QList<RollClip> &clips)
{
    QList<VideoClock::Clip> copies;
    for (const RollClip &clip : clips)
        copies.append(clip.copy);
    const std::optional<VideoClock::Result> clock = VideoClock::find(copies);
    if (!clock)
        return std::nullopt;
    // Changed in place, so the facts taken later for the report and the record carry trueStart. A
    // clip for which clipStart gives nothing keeps its info as it was.
    for (RollClip &clip : clips)
        if (const std::optional<QDateTime> start = VideoClock::clipStart(clip.copy.info))
            clip.copy.info.trueStart = trueStart(*clock, *start);
    return clock;
}

QString whenText(const QDateTime &moment)
{
    return DateText::formatForUser(moment.toLocalTime(), QStringLiteral("d MMM yyyy HH:mm"));
}

QList<std::pair<QString, QString>> rows(const RollContext &context, const Roll &roll)
{
    QStringList copiedTo;
    for (const QString &root : context.roots)
        copiedTo.append(QDir(root).filePath(roll.folder));
    const QString clock = roll.clock ? clockSentence(*roll.clock)
                                     : QStringLiteral("Not filmed on this card: times are the camera's own.");
    return {
        {QStringLiteral("Card"), roll.roll},
        {QStringLiteral("Day"), roll.day},
        {QStringLiteral("Shot by"), roll.who},
        {QStringLiteral("Camera"), roll.camera},
        {QStringLiteral("Copied"), QStringLiteral("%1 files, %2").arg(roll.files).arg(SizeText::bytes(roll.bytes))},
        {QStringLiteral("Checked"), QStringLiteral("Every copy read back from disk and matched to the card (SHA-256). "
                                                   "xxHash64 of each file in %1.mhl.")
                                        .arg(roll.roll)},
        {QStringLiteral("Copied to"), copiedTo.join(QLatin1Char('\n'))},
        {QStringLiteral("When"), whenText(context.started) + QString::fromUtf8(" \u2013 ") + whenText(context.finished)},
        {QStringLiteral("Camera clock"), clock},
    };
}

std::optional<QByteArray> record(const Roll &roll, const QList<RollClip> &clips)
{
    VideoProject::RollRecord record;
    record.roll = roll.roll;
    record.day = roll.day;
    record.who = roll.who;
    record.camera = roll.camera;
    // The letter is what stands before the first "-Cam", so "A-Cam-X" gives "A". A camera folder
    // without that mark is used whole.
    const qsizetype cam = roll.camera.indexOf(QStringLiteral("-Cam"));
    record.letter = cam < 0 ? roll.camera : roll.camera.left(cam);
    record.folder = roll.folder;
    for (const RollClip &clip : clips)
        record.clips.insert(clip.path, clip.copy.info);
    record.clock = roll.clock;
    return QJsonDocument(record.toJson()).toJson(QJsonDocument::Indented);
}

} // namespace

std::optional<RollDocuments> rollDocuments(const RollContext &context, const QString &folder,
                                           const QList<RollEntry> &copied)
{
    const QString home = firstPresent(context.roots);
    const QList<RollEntry> verified = inPlace(home, folder, copied);
    if (verified.isEmpty())
        return std::nullopt;
    const QStringList pieces = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    RollDocuments documents;
    Roll &roll = documents.roll;
    roll.folder = folder;
    // value() gives an empty string for a missing piece, so a short folder name leaves fields
    // empty instead of failing. For Video/D/W/C/R the day is D and the roll is R.
    roll.day = pieces.value(1);
    roll.who = pieces.value(2);
    roll.camera = pieces.value(3);
    roll.roll = pieces.value(4);
    roll.report = reportFile(context.roots.first(), roll.day, roll.who, roll.roll);
    // Counted before the earlier entries join: with two files copied now and one listed earlier,
    // files is 2 while the hash list holds 3. The clip count and seconds below do take in earlier
    // clips.
    for (const RollEntry &entry : verified) {
        ++roll.files;
        roll.bytes += entry.size;
    }

    const QList<RollEntry> entries = withEarlier(home, folder, roll.roll, verified);
    documents.hashList = VideoProject::mhl(roll.roll, hashedFiles(entries), context.started, context.finished, context.tool);
    QList<RollClip> found = clips(context.roots.first(), folder, entries);
    roll.clock = putRight(found);
    QList<VideoProject::ClipInfo> facts;
    for (const RollClip &clip : found) {
        facts.append(clip.copy.info);
        roll.seconds += clip.copy.info.seconds;
    }
    roll.clips = int(found.size());
    const QString title = roll.day + QString::fromUtf8(" \u00b7 ") + roll.who + QString::fromUtf8(" \u00b7 ") + roll.roll;
    documents.report = VideoProject::report(title, rows(context, roll), facts);
    documents.record = record(roll, found);
    return documents;
}

QDateTime trueStart(const VideoClock::Result &clock, const QDateTime &start)
{
    // Drift counts from the moment the clock was filmed: with an offset of 10 s and a drift of 0.5
    // s an hour, a clip two hours later shifts by 11 s and one two hours earlier by 9 s.
    const double shift = clock.offset + clock.driftPerHour.value_or(0) * double(clock.at.msecsTo(start)) / 1000 / 3600;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto zoneAt = [&](qint64 msecs) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC))) * 1000;
    };
    const qint64 s = start.toMSecsSinceEpoch();
    // The corrected local clock reading, held in milliseconds as if it were UTC.
    const qint64 wall = s + zoneAt(s) + qint64(std::llround(shift * 1000));
    // The zone's offset at the result is not known yet, so a guess made with the offset at the
    // start picks the one to take off. With clocks going from UTC+1 to UTC+2 at 01:00 UTC, a clip
    // at 00:30 UTC (01:30 local) shifted by 2 h reads 03:30 on the wall; the guess is 02:30 UTC,
    // where UTC+2 holds, so the result is 01:30 UTC.
    const qint64 guess = wall - zoneAt(s);
    return QDateTime::fromMSecsSinceEpoch(wall - zoneAt(guess), QTimeZone::systemTimeZone());
}

QString clockSentence(const VideoClock::Result &clock)
{
    QString sentence = ClockSync::describe(clock.offset) + QStringLiteral(" (Camera Clock filmed in ") + clock.clip
                     + QStringLiteral(", ") + QString::number(clock.frames) + QStringLiteral(" frames read)");
    // The sign goes into the wording: a negative drift means less is added to the camera's time as
    // hours pass, so the camera gains, and -0.5 reads "gains 0.50 s an hour".
    if (clock.driftPerHour)
        sentence += QString::asprintf("; %s %.2f s an hour", *clock.driftPerHour < 0 ? "gains" : "falls behind",
                                      std::abs(*clock.driftPerHour));
    return sentence + QStringLiteral(". True times below.");
}

} // namespace VideoReports
