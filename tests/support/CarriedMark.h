#pragma once

#include "Platform/Drives/DriveIdentity.h"

#include <QFile>
#include <QString>

#include <optional>

// A tmpfs forgets its files when it is unmounted, where a real drive keeps them. The mark
// the program gave the drive (DriveIdentity) is carried across, so a test drive plugged in
// again is the same drive to the program, not another one at its mount point.
class CarriedMark
{
public:
    void takeFrom(const QString &root) { m_id = DriveIdentity::read(root); }

    void putBack(const QString &root) const
    {
        if (!m_id)
            return;
        QFile mark(root + QLatin1Char('/') + DriveIdentity::fileName);
        if (mark.open(QIODevice::WriteOnly))
            mark.write(m_id->toLatin1() + '\n');
    }

private:
    std::optional<QString> m_id;
};
