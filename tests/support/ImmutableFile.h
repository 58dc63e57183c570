#pragma once

#include <QProcess>
#include <QString>

// Marks a file immutable (chattr +i: no change, rename or removal, even for root) for the
// guard's life; the way to make a "locked" file real while tests run as root. isSet() is
// false where the file system or the machine refuses, for GTEST_SKIP.
class ImmutableFile
{
public:
    explicit ImmutableFile(QString path)
        : m_path(std::move(path))
        , m_set(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0)
    {
    }
    ~ImmutableFile()
    {
        if (m_set)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
