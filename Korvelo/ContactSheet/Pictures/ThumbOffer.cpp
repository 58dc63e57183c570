/*
 * Words the offers to build thumbnails and does the sums behind them, keeping no state and
 * building nothing itself. A folder list becomes a title and a key, and the title goes into the
 * question or a banner. The figures from room() feed roomAlert(), which offers no more than still
 * fits. Times come from ThumbBuilder::estimate() and sizes from ThumbCache::bytesPerPhoto.
 */
#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "KorveloCore/Photos/ThumbCache.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace ThumbOffer {

namespace {

QString counted(qint64 count)
{
    return QLocale().toString(count);
}

// Lets one estimate serve twice: buildQuestion() puts it after a colon unchanged, while sentence()
// begins a sentence with it. Empty text has no first character to change.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString sentence(qsizetype missing, qsizetype total, bool plural)
{
    // With 120 of 120 missing the bar says "all 120 photos"; with 45 of 120 it says "the 45 photos
    // not saved yet".
    const bool all = missing == total;
    return (plural ? QStringLiteral("These folders are") : QStringLiteral("This folder is"))
           + QStringLiteral(" on a network drive. Build thumbnails for ")
           + (all ? QStringLiteral("all ") : QStringLiteral("the ")) + counted(missing)
           + (all ? QStringLiteral(" photos") : QStringLiteral(" photos not saved yet")) + QStringLiteral("? ")
           + capitalised(ThumbBuilder::estimate(int(missing))) + QStringLiteral("; then they're instant.");
}

Room room(qint64 used, qint64 limitGB, qsizetype count)
{
    Room room;
    room.used = used;
    room.need = count * ThumbCache::bytesPerPhoto;
    room.limitGB = limitGB;
    // Shifting by 30 bits multiplies by 1,073,741,824, so a limit of 2 becomes 2,147,483,648
    // bytes.
    room.limit = limitGB << 30;
    // The test keeps a cache well over its limit from giving a negative count. Otherwise the
    // division rounds down: space for 3.9 thumbnails counts as 3, and a cache exactly at its limit
    // gives 0.
    room.fit = used > room.limit ? 0 : (room.limit - used) / ThumbCache::bytesPerPhoto;
    return room;
}

Alert roomAlert(const Room &room, qsizetype count)
{
    Alert alert;
    alert.message = QStringLiteral("Not enough room in the thumbnail cache");
    alert.informative = QStringLiteral("These ") + counted(count) + QStringLiteral(" thumbnails need about ")
                        + SizeText::bytes(room.need) + QStringLiteral(", and the cache is limited to ")
                        + QString::number(room.limitGB) + QStringLiteral(" GB with ") + SizeText::bytes(room.used)
                        + QStringLiteral(" used. ");
    if (room.fit > 0) {
        alert.informative += QStringLiteral("Korvelo can build the first ") + counted(room.fit) + QStringLiteral(" and stop, ");
        alert.buttons.append(buildTitle(room.fit));
    }
    alert.informative += QStringLiteral("or you can raise the limit in Settings › Caching.");
    alert.buttons.append({openSettings, Alert::cancel});
    return alert;
}

QString title(const QStringList &folders, bool recursive)
{
    if (folders.size() != 1)
        return QString::number(folders.size()) + QStringLiteral(" folders");
    // fileName() is empty for a path ending in a slash, so cleanPath() removes it first:
    // "/A/2018/" gives "2018".
    return QFileInfo(QDir::cleanPath(folders.first())).fileName()
           + (recursive ? QStringLiteral(" and subfolders") : QString());
}

QString key(const QStringList &folders, bool recursive)
{
    // The same folders in another order, or taken with their subfolders, make a different key and
    // so a separate job.
    return QStringLiteral("nav|") + folders.join(QLatin1Char('|')) + (recursive ? QStringLiteral("|deep") : QString());
}

Alert buildQuestion(const QString &title, qsizetype missing, qsizetype total)
{
    Alert alert;
    alert.message = QStringLiteral("Build thumbnails for ") + counted(missing) + QStringLiteral(" photos?");
    alert.informative = title + QStringLiteral(": ") + ThumbBuilder::estimate(int(missing))
                        + QStringLiteral(" on this network drive, in the background (you can keep working). ")
                        + QStringLiteral("They take about ") + SizeText::bytes(missing * ThumbCache::bytesPerPhoto)
                        + QStringLiteral(" on this computer.");
    // With 45 missing of 120, the alert adds that 75 already have theirs; with all 120 missing it
    // adds nothing.
    if (const qsizetype kept = total - missing; kept > 0)
        alert.informative += QStringLiteral(" ") + counted(kept) + QStringLiteral(" already have theirs.");
    alert.buttons = {buildThumbnails, Alert::cancel};
    return alert;
}

QString noPhotos(const QString &title)
{
    return QStringLiteral("No photos in ") + title + QStringLiteral(".");
}

QString allKept(qsizetype total, const QString &title)
{
    return QStringLiteral("All ") + counted(total) + QStringLiteral(" photos in ") + title
           + QStringLiteral(" already have their thumbnails kept.");
}

QString neverAgain()
{
    return QStringLiteral("Korvelo won't offer again. Build Thumbnails is still in the Navigator's right-click menu, "
                          "and the offer can be turned back on in Settings › Caching.");
}

QString buildTitle(qint64 count)
{
    return QStringLiteral("Build ") + counted(count);
}

} // namespace ThumbOffer
