#pragma once

#include "KorveloCore/Analysis/PhotoFaces.h"
#include "Platform/Files/FileWriteError.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

// The faces and words found in a project's photos, kept in the hidden JSON Lines file
// ".korvelo-faces.jsonl" in the project folder so a photo is analysed once. One compact
// record a line, appended as photos are analysed; the last line of a path wins, so a
// reanalysed photo just appends. Only appends report an error, since their records would
// otherwise vanish unseen: a file that can't be read is an empty map, a line that doesn't
// decode (a torn last line) is skipped, and a failed compaction leaves the file as it was.
//
// Every store of one file in the process shares one lock, held by a compaction from its
// read to its rewrite, so appends made meanwhile by another store (the ingest's preparer
// and the people scan both write) are never lost; each append is one write to the end.
class FaceStore
{
public:
    static inline const QString fileName = QStringLiteral(".korvelo-faces.jsonl");

    // Records that couldn't be appended: the file couldn't be opened or written (a full
    // drive, a faces file that is a folder). Its sentence names the file.
    using Failure = Korvelo::FileWriteError;

    // Touches no file.
    explicit FaceStore(const QString &projectFolder);

    const QString &folder() const { return m_folder; }
    QString filePath() const;

    // The photo's path relative to the project folder; its absolute path when it lies
    // outside (a sibling folder merely starting with the project's name included).
    QString relative(const QString &photoPath) const;

    // Appends a line per record; records holding numbers JSON can't carry are left out.
    // Logs and throws Failure when they can't be written; the photos of unwritten records
    // are read again by the next scan, as they have no record.
    void append(const QList<PhotoFaces> &records) const;
    // The records by relative path, the last line of each path winning.
    QHash<QString, PhotoFaces> load() const;
    // Rewrites the file with only the records of `keeping`, ordered by path.
    void compact(const QSet<QString> &keeping) const;

private:
    QHash<QString, PhotoFaces> loadLocked() const;

    QString m_folder;
    std::shared_ptr<std::mutex> m_lock;
};
