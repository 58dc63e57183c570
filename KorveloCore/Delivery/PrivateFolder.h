#pragma once

#include <QString>

// A private working folder in the system's temporary folder for one delivery or transfer:
// "<prefix><new UUID>", made 0700 by a mkdir that fails on an existing name (so nobody can
// have prepared it), and removed with everything in it when the object ends, however the
// work ended. A failure to make it throws AtomicFile::Failure.
class PrivateFolder
{
public:
    explicit PrivateFolder(const QString &prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};
