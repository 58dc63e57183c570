#pragma once

#include <QString>
#include <QTemporaryDir>

// A small FAT or exFAT disk image mounted for one test, as a memory card reads on Linux:
// names kept as written but looked up without regard to letter case. Mounted through FUSE
// (fusefat, exfat-fuse on a loop device), which needs root; where the machine refuses,
// isMounted() is false and reason() says why, for GTEST_SKIP. Unmounted when destroyed.
class FatImageMount
{
public:
    enum class Kind { vfat, exfat };

    explicit FatImageMount(Kind kind);
    ~FatImageMount();
    FatImageMount(const FatImageMount &) = delete;
    FatImageMount &operator=(const FatImageMount &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &reason() const { return m_reason; }
    QString path() const { return m_work.filePath(QStringLiteral("card")); }
    QString filePath(const QString &name) const { return path() + u'/' + name; }

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    QTemporaryDir m_work;
    QString m_loopDevice;
    bool m_mounted = false;
    QString m_reason;
};
