/*
 * Builds backup jobs and carries them through the journal's JSON. A new job looks up its drive and
 * destination when it is made; toJson() stores both, and fromJson() restores them without a new
 * lookup, so a job read back keeps waiting for what it was made for. The small readers at the top
 * refuse a value of the wrong type where Qt would quietly convert it to an empty or default one.
 */
#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Drives/Volumes.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <limits>

namespace {

std::optional<QString> text(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Absent and null both mean "none"; any other non-text value makes the record invalid.
bool optionalText(const QJsonObject &object, QLatin1StringView key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    out = text(value);
    return out.has_value();
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() gives its default for fractions and values outside qint64; asking with
    // two different defaults tells a real minimum apart from a refusal.
    constexpr qint64 low = std::numeric_limits<qint64>::min();
    const qint64 number = value.toInteger(low);
    // For 1.5 the two calls give the minimum and 0, so it is refused; the real minimum gives
    // itself both times and is kept.
    if (number == low && value.toInteger(0) != low)
        return std::nullopt;
    return number;
}

std::optional<Drive> driveOf(const QString &target)
{
    Drive drive = Volumes::shared().destinationDrive(target);
    if (drive.mountPoint.isEmpty())
        return std::nullopt;
    drive.mounted = false;  // a fact of the moment, not of the job
    return drive;
}

std::optional<Drive> storedDrive(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return Drive::fromStored(value.toObject().toVariantMap());
}

} // namespace

// The lookups read `this->target` because the parameter of that name has already been moved from.
// This works because `target` is declared before `drive` and `destination`, and members are
// initialised in declaration order.
BackupJob::BackupJob(QString source, QString target, std::optional<QString> hash,
                     std::optional<QString> group, qint64 size)
    : source(std::move(source))
    , target(std::move(target))
    , hash(std::move(hash))
    , group(std::move(group))
    , size(size)
    , drive(driveOf(this->target))
    , destination(Destinations::shared().holding(this->target))
{
}

QString BackupJob::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject BackupJob::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), idText()},
        {QStringLiteral("source"), source},
        {QStringLiteral("target"), target},
        {QStringLiteral("size"), size},
    };
    if (hash)
        object.insert(QStringLiteral("hash"), *hash);
    if (group)
        object.insert(QStringLiteral("group"), *group);
    if (drive)
        object.insert(QStringLiteral("drive"), QJsonObject::fromVariantMap(drive->toStored()));
    if (destination)
        object.insert(QStringLiteral("destination"), QJsonObject::fromVariantMap(destination->toStored()));
    return object;
}

std::optional<BackupJob> BackupJob::fromJson(const QJsonObject &object)
{
    const std::optional<QString> idText = text(object.value(QLatin1StringView("id")));
    const std::optional<QString> source = text(object.value(QLatin1StringView("source")));
    const std::optional<QString> target = text(object.value(QLatin1StringView("target")));
    const std::optional<qint64> size = wholeNumber(object.value(QLatin1StringView("size")));
    if (!idText || !source || !target || !size)
        return std::nullopt;
    // fromString() gives a null UUID for malformed text, so one test covers both.
    const QUuid id = QUuid::fromString(*idText);
    if (id.isNull())
        return std::nullopt;

    BackupJob job;
    job.id = id;
    job.source = *source;
    job.target = *target;
    job.size = *size;
    job.drive = storedDrive(object.value(QLatin1StringView("drive")));
    if (const QJsonValue stored = object.value(QLatin1StringView("destination")); stored.isObject())
        job.destination = Destination::fromStored(stored.toObject().toVariantMap());
    // A wrong-typed hash loses the whole record: taken as absent, it would make the job a mirror
    // copy, which replaces its target instead of keeping it.
    if (!optionalText(object, QLatin1StringView("hash"), job.hash)
        || !optionalText(object, QLatin1StringView("group"), job.group))
        return std::nullopt;
    return job;
}

// `drive` and `destination` are left out although operator== compares them. Equal jobs still hash
// alike; jobs that differ there merely collide.
size_t qHash(const BackupJob &job, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, job.id);
    seed = combine(seed, job.source);
    seed = combine(seed, job.target);
    seed = combine(seed, job.hash.value_or(QString()));
    // Tells a job with an empty hash from one with none, which value_or() makes look the same.
    seed = combine(seed, job.hash.has_value());
    seed = combine(seed, job.group.value_or(QString()));
    seed = combine(seed, job.group.has_value());
    return combine(seed, job.size);
}
