/*
 * Writes two small clip files with a set modification time and one HEIC-named text file into a
 * card's photo folder.
 */
#include "tests/support/MixedCard.h"

#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QFile>

namespace MixedCard {

bool addClipsAndAnUndatedPhoto(const QString &card)
{
    const QString folder = card + QStringLiteral("/DCIM/100CANON/");
    const QDateTime later(QDate(2024, 6, 20), QTime(12, 0));
    for (const QString &clip : {QStringLiteral("MVI_0003.MOV"), QStringLiteral("VID_0004.insv")}) {
        TestFiles::put(folder + clip, "clip");
        // The time is set after the contents, since writing would change it again; ReadWrite opens
        // the file without emptying it.
        QFile file(folder + clip);
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(later, QFileDevice::FileModificationTime))
            return false;
    }
    TestFiles::put(folder + QStringLiteral("IMG_0005.HEIC"), "a picture whose capture date was lost");
    return true;
}

} // namespace MixedCard
