#pragma once

#include "Platform/Drives/Destination.h"
#include "Platform/Drives/Drive.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One copy that must reach the backup drive. A value: it crosses threads (the callers,
// the copy workers, the notifications) by copy and is journalled as one line of JSON.
struct BackupJob
{
    // The dividing line between photo jobs and change jobs: 5,000,000 bytes, not 5 MiB.
    static constexpr qint64 photoSize = 5'000'000;

    QUuid id = QUuid::createUuid();
    QString source;                // absolute path of the file to copy
    QString target;                // absolute path the backup copy must have
    std::optional<QString> hash;   // SHA-256 of the source's content, 64 lower-case hex digits
    std::optional<QString> group;  // a caller's tag for telling its own jobs apart
    qint64 size = 0;               // the source's size in bytes; 0 when unknown
    // The drive the target was on when the job was made (Volumes::destinationDrive, its
    // `mounted` left false), with the mark it was given: the job waits for that very
    // drive, wherever it is mounted and whatever the settings remember by the time it
    // runs. None in a line journalled before jobs kept their drive, or when the mount
    // table could not be read.
    std::optional<Drive> drive;
    // The chosen folder the target lies in, with its mark (Destinations::holding): the job
    // is written there and nowhere else, through the folder opened and its mark checked,
    // wherever its drive is mounted by then. None for a target in no chosen folder, or in
    // a line journalled before jobs kept their destination: such a job goes by `drive`.
    std::optional<Destination> destination;

    BackupJob() = default;
    // Looks up the target's drive (Volumes::destinationDrive) and destination
    // (Destinations::holding): the job is made for them.
    BackupJob(QString source, QString target, std::optional<QString> hash = std::nullopt,
              std::optional<QString> group = std::nullopt, qint64 size = 0);

    // No hash: copied through a temporary that replaces the target without a read-back.
    bool isMirror() const { return !hash; }
    // A sidecar or other small file: runs on its own queue, never behind a photo.
    bool isChange() const { return !hash && size < photoSize; }
    bool isPhoto() const { return !isChange(); }

    // The id as the journal writes it: upper-case hexadecimal digits with hyphens.
    QString idText() const;

    // Keys "id", "source", "target", "hash" and "group" (left out when absent), "size",
    // "drive" (the drive's stored form, Drive::toStored), "destination" (its stored form,
    // Destination::toStored); each left out when absent.
    QJsonObject toJson() const;
    // Requires "id" (a UUID text), "source", "target" (texts) and "size" (a whole
    // number); "hash" and "group" may be missing or null. Nothing for anything else.
    // A "drive" that is not a drive's stored form counts as absent: the job is kept and
    // judged like one journalled before jobs kept their drive; so with "destination".
    static std::optional<BackupJob> fromJson(const QJsonObject &object);

    friend bool operator==(const BackupJob &, const BackupJob &) = default;
};

size_t qHash(const BackupJob &job, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(BackupJob)
