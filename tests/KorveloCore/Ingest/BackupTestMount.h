#pragma once

#include <QString>

#include <optional>

// A real size-limited tmpfs mounted for one test and unmounted when it ends: backup
// drives that fill up, turn read-only or are pulled out. Needs root; `mount()` gives
// nothing when the machine refuses, and the test then skips saying why.
class BackupTestMount
{
public:
    // Mounts at `mountPoint` (created when missing, removed again at the end).
    static std::optional<BackupTestMount> mount(const QString &mountPoint, const QString &size = QStringLiteral("8m"));

    BackupTestMount(BackupTestMount &&other) noexcept;
    BackupTestMount &operator=(BackupTestMount &&) = delete;
    ~BackupTestMount();

    const QString &path() const { return m_path; }
    bool isMounted() const { return m_mounted; }

    bool remountReadOnly();
    // Pulls the drive out: later writes under the path land on the folder beneath.
    bool unmount();
    bool mountAgain();

private:
    BackupTestMount(QString path, QString size, bool createdFolder);

    QString m_path;
    QString m_size;
    bool m_createdFolder = false;
    bool m_mounted = false;
};

// Fills a mounted tmpfs until fewer than `leave` bytes are free.
void fillUntilFree(const QString &folder, qint64 leave);
