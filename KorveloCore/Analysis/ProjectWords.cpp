/*
 * Looks up a photo's stored text lines in a copy of the project's faces file kept in memory. read
 * holds one copy per store folder for the life of the process and rebuilds it through wordsOf when
 * the file changes. The lock is held while loading, so other callers wait, even for another
 * project.
 */
#include "KorveloCore/Analysis/ProjectWords.h"

#include "KorveloCore/Analysis/FaceStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace ProjectWords {

namespace {

struct Loaded
{
    // No file has this size, so a new entry fails the comparison in read and is loaded.
    qint64 size = -1;
    QDateTime modified;
    QHash<QString, std::optional<QStringList>> words; // by relative path
};

QHash<QString, std::optional<QStringList>> wordsOf(const FaceStore &store)
{
    QHash<QString, std::optional<QStringList>> words;
    const QHash<QString, PhotoFaces> records = store.load();
    for (const PhotoFaces &record : records) {
        // The lookup inserts the entry before the text is checked, so a photo whose text is unread
        // is listed with none.
        std::optional<QStringList> &lines = words[record.path];
        if (!record.text)
            continue;
        lines.emplace();
        for (const StoredText &line : *record.text)
            lines->append(line.t);
    }
    return words;
}

} // namespace

std::optional<QStringList> read(const QString &projectFolder, const QString &photo)
{
    static std::mutex lock;
    static QHash<QString, Loaded> projects;
    const FaceStore store(projectFolder);
    const QFileInfo file(store.filePath());
    const std::scoped_lock guard(lock);
    Loaded &loaded = projects[store.folder()];
    if (loaded.size != file.size() || loaded.modified != file.lastModified())
        loaded = {file.size(), file.lastModified(), wordsOf(store)};
    return loaded.words.value(store.relative(photo));
}

} // namespace ProjectWords
