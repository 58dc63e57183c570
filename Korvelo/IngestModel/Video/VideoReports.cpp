#include "Korvelo/IngestModel/Video/VideoReports.h"

#include "Korvelo/IngestModel/Video/VideoReports_Internal.h"
#include "KorveloCore/Ingest/Cards/VideoProject_RollRecord.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Drives/Destinations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace VideoReports {

namespace {

// The first five components of a copy's planned name: Video/day/videographer/camera/roll.
constexpr int rollDepth = 5;

QString joined(const QStringList &pieces)
{
    return pieces.join(QLatin1Char('/'));
}

// Reports go only where the run's copies went: below a chosen folder found with its mark
// at the place chosen, never into what an unplugged drive left at its mount point.
bool present(const QString &root)
{
    const std::optional<Destination> destination = Destinations::shared().holding(root);
    if (!destination)
        return false;
    const DestinationFolder::Location where = DestinationFolder::locate(*destination);
    return where.isHere() && where.folder == destination->folder && QFileInfo::exists(root);
}

QStringList driveRoots(const QString &primary, const std::optional<QString> &backup)
{
    QStringList roots{primary};
    if (backup)
        roots.append(*backup);
    return roots;
}

QString reportsFolder(const QString &root)
{
    return QDir(root).filePath(VideoProject::root() + QLatin1Char('/') + VideoProject::reports());
}

QString dataFolder(const QString &root)
{
    return reportsFolder(root) + QStringLiteral("/Data");
}

QString timelineFile(const QString &root, const QString &day)
{
    return reportsFolder(root) + QLatin1Char('/') + day + QStringLiteral(" sync timeline.fcpxml");
}

// Whole or not at all: a record or list cut short by a crash would vouch for less, or
// fail to be read back when the day's timeline is made again.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    try {
        AtomicFile::write(path, bytes);
        return true;
    } catch (const AtomicFile::Failure &) {
        return false;
    }
}

bool writeText(const QString &path, const QString &text)
{
    return writeFile(path, text.toUtf8());
}

// Which card each roll folder's copies came from: the last plan holding one of them.
QMap<QString, QString> sources(const QList<SourcePlan> &plans, const QHash<QString, quint64> &hashes)
{
    QMap<QString, QString> sources;
    for (const SourcePlan &plan : plans)
        for (const PlannedCopy &copy : plan.copies)
            if (hashes.contains(copy.name))
                sources.insert(joined(copy.name.split(QLatin1Char('/'), Qt::SkipEmptyParts).mid(0, rollDepth)), plan.root);
    return sources;
}

// The hashed copies of each roll folder, in the plans' order. Names with an empty piece
// among the roll's components lie outside the folder shape and are not reported.
QMap<QString, QList<RollEntry>> grouped(const QList<SourcePlan> &plans, const QHash<QString, quint64> &hashes)
{
    QMap<QString, QList<RollEntry>> rolls;
    for (const SourcePlan &plan : plans) {
        for (const PlannedCopy &copy : plan.copies) {
            const auto hash = hashes.constFind(copy.name);
            if (hash == hashes.cend())
                continue;
            const QStringList pieces = copy.name.split(QLatin1Char('/'));
            if (pieces.size() <= rollDepth || pieces.mid(0, rollDepth).contains(QString()))
                continue;
            rolls[joined(pieces.mid(0, rollDepth))].append(
                {joined(pieces.mid(rollDepth)), copy.source.size, copy.source.modified, *hash, true});
        }
    }
    return rolls;
}

// Every roll record of a drive's data folder.
QList<VideoProject::RollRecord> records(const QString &root)
{
    QList<VideoProject::RollRecord> records;
    const QDir data(dataFolder(root));
    for (const QFileInfo &file : data.entryInfoList(QDir::Files)) {
        if (file.suffix() != QLatin1String("json"))
            continue;
        QFile json(file.filePath());
        if (!json.open(QIODevice::ReadOnly))
            continue;
        if (const auto record = VideoProject::RollRecord::fromJson(QJsonDocument::fromJson(json.readAll()).object()))
            records.append(*record);
    }
    return records;
}

// Rebuilds the timeline of each day from every record of that day on each drive.
void writeTimelines(const QStringList &roots, const QSet<QString> &days, QStringList &written)
{
    for (const QString &root : roots) {
        if (!present(root))
            continue;
        const QList<VideoProject::RollRecord> all = records(root);
        for (const QString &day : days) {
            QList<VideoProject::RollRecord> ofDay;
            std::copy_if(all.cbegin(), all.cend(), std::back_inserter(ofDay),
                         [&](const VideoProject::RollRecord &record) { return record.day == day; });
            const std::optional<QString> text = VideoProject::fcpxml(day, ofDay, root);
            if (text && writeText(timelineFile(root, day), *text))
                written.append(timelineFile(root, day));
        }
    }
}

QString recordFile(const QString &root, const QString &day, const QString &who, const QString &roll)
{
    return dataFolder(root) + QLatin1Char('/') + day + QLatin1Char(' ') + who + QLatin1Char(' ') + roll
         + QStringLiteral(".json");
}

void writeRollDocuments(const QString &root, const RollDocuments &documents, QStringList &written)
{
    if (!present(root))
        return;
    const Roll &roll = documents.roll;
    QDir().mkpath(dataFolder(root));
    if (documents.record)
        writeFile(recordFile(root, roll.day, roll.who, roll.roll), *documents.record);
    QDir().mkpath(QDir(root).filePath(roll.folder));
    const QString mhl = QDir(root).filePath(roll.folder + QLatin1Char('/') + roll.roll + QStringLiteral(".mhl"));
    if (writeText(mhl, documents.hashList))
        written.append(mhl);
    const QString report = reportFile(root, roll.day, roll.who, roll.roll);
    if (writeText(report, documents.report))
        written.append(report);
}

} // namespace

QString reportFile(const QString &root, const QString &day, const QString &who, const QString &roll)
{
    return reportsFolder(root) + QLatin1Char('/') + day + QLatin1Char(' ') + who + QLatin1Char(' ') + roll
         + QStringLiteral(".html");
}

Output write(const QList<SourcePlan> &plans, const QHash<QString, quint64> &hashes, const QString &primary,
             const std::optional<QString> &backup, const QDateTime &started)
{
    const QStringList roots = driveRoots(primary, backup);
    const RollContext context{roots, QStringLiteral("Korvelo ") + QCoreApplication::applicationVersion(), started,
                              QDateTime::currentDateTimeUtc()};
    const QMap<QString, QString> cards = sources(plans, hashes);
    const QMap<QString, QList<RollEntry>> rolls = grouped(plans, hashes);

    Output output;
    QSet<QString> days;
    for (auto roll = rolls.cbegin(); roll != rolls.cend(); ++roll) {
        std::optional<RollDocuments> documents = rollDocuments(context, roll.key(), roll.value());
        if (!documents)
            continue;
        if (cards.contains(roll.key()))
            documents->roll.source = cards.value(roll.key());
        days.insert(documents->roll.day);
        for (const QString &root : roots)
            writeRollDocuments(root, *documents, output.written);
        output.rolls.append(documents->roll);
    }
    writeTimelines(roots, days, output.written);
    for (Roll &roll : output.rolls)
        if (const QString timeline = timelineFile(primary, roll.day); QFileInfo::exists(timeline))
            roll.timeline = timeline;
    return output;
}

} // namespace VideoReports
