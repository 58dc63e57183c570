#pragma once

#include <QSet>
#include <QString>

#include <optional>

// A folder of its own in the temporary directory for files prepared to leave the program
// (shared or attached). The temporary directory is shared between users, so the folder is
// made anew, readable by its owner alone, never one that already exists; each prepared
// file gets a name free in it, so two photos with one stem become two files.
class SendFolder
{
public:
    // "<prefix>" followed by six random characters; none when it can't be made.
    static std::optional<SendFolder> make(const QString &prefix);

    const QString &path() const { return m_path; }
    // A path in the folder for a JPEG of the photo with this stem, free of every file
    // there and of every path given before.
    QString jpegFor(const QString &stem);
    // Removes the folder with everything in it.
    void remove() const;

private:
    explicit SendFolder(QString path) : m_path(std::move(path)) {}
    QString m_path;
    QSet<QString> m_taken;
};
