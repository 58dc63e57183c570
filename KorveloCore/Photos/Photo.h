#pragma once

#include "KorveloCore/Photos/Crop.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One photo everywhere in the program: a RAW with its JPEG companion, a lone JPEG or HEIF,
// another image, a video, or a 360-degree recording made of several files. A plain value:
// copy it freely, hand it between threads. Paths are absolute.
//
// The folder scanner fills the file fields (url, companion, extra files, sidecar, file
// date); the cull and picture fields keep their defaults until the library reads the
// photo's metadata.
class Photo
{
public:
    // An absent sidecar becomes `url` with its last extension replaced by "XMP".
    explicit Photo(QString url, std::optional<QString> sidecar = std::nullopt);

    // The photo's file: for a RAW with a paired JPEG the RAW, for a 360-degree recording
    // its primary file. Fixed at creation.
    const QString &url() const { return m_url; }

    // The JPEG-family file taken with this RAW (same folder, same stem).
    const std::optional<QString> &companionJPEG() const { return m_companionJPEG; }
    void setCompanionJPEG(std::optional<QString> path) { m_companionJPEG = std::move(path); }

    // 0 is none; the program uses 0 to 5.
    qint64 rating() const { return m_rating; }
    void setRating(qint64 rating) { m_rating = rating; }

    // 0 is none; 1 to 8 select the names of ColorClasses.
    qint64 colorClass() const { return m_colorClass; }
    void setColorClass(qint64 colorClass) { m_colorClass = colorClass; }

    bool isTagged() const { return m_tagged; }
    void setTagged(bool tagged) { m_tagged = tagged; }

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

    // The EXIF orientation number (1 to 8) when known.
    std::optional<qint64> orientation() const { return m_orientation; }
    void setOrientation(std::optional<qint64> orientation) { m_orientation = orientation; }

    const std::optional<Crop> &crop() const { return m_crop; }
    void setCrop(std::optional<Crop> crop) { m_crop = crop; }

    // The file's content modification date as listed; absent when the file system didn't give it.
    const std::optional<QDateTime> &fileDate() const { return m_fileDate; }
    void setFileDate(std::optional<QDateTime> date) { m_fileDate = std::move(date); }

    // Further files that travel with the photo (a recording's other files, a video's
    // low-resolution copies), sorted by name.
    const QStringList &extraFiles() const { return m_extraFiles; }
    void setExtraFiles(QStringList paths) { m_extraFiles = std::move(paths); }

    // The XMP sidecar; it need not exist.
    const QString &sidecar() const { return m_sidecar; }
    void setSidecar(QString path) { m_sidecar = std::move(path); }

    // The file name of url().
    QString name() const;
    bool isRAW() const;
    // A video or a 360-degree recording.
    bool isVideo() const;
    // A 360-degree recording; a flat Insta360 preview is an ordinary video.
    bool is360() const;
    // The last six characters of the trailing number of the stem, zero-padded to six:
    // IMG_1234.CR3 gives 001234, shot.jpg 000000.
    QString frameNumber() const;

private:
    QString m_url;
    std::optional<QString> m_companionJPEG;
    qint64 m_rating = 0;
    qint64 m_colorClass = 0;
    bool m_tagged = false;
    bool m_locked = false;
    std::optional<qint64> m_orientation;
    std::optional<Crop> m_crop;
    std::optional<QDateTime> m_fileDate;
    QStringList m_extraFiles;
    QString m_sidecar;
};
