#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <QString>
#include <QStringList>

// What the offers to build thumbnails ahead of time say, and the sums behind them: the
// bar over a network sheet, the navigator's "Build Thumbnails" and the check that the
// thumbnail cache has room. Counts are written with the user's digit grouping and byte
// sizes in decimal units, as the file manager writes them.
namespace ThumbOffer {

// A sheet is offered its thumbnails only when at least this many are missing.
inline constexpr qsizetype leastMissing = 20;

// The bar's sentence for `missing` of `total` photos; `plural` for a sheet of several
// folders or with subfolders.
QString sentence(qsizetype missing, qsizetype total, bool plural);

// Whether `count` more thumbnails fit in a cache of `limitGB` GiB holding `used` bytes.
struct Room
{
    qint64 used = 0;
    qint64 need = 0;
    qint64 limitGB = 0;
    qint64 limit = 0;
    // How many whole thumbnails still fit; 0 when the cache is already over its limit.
    qint64 fit = 0;

    bool fits() const { return used + need <= limit; }
};
Room room(qint64 used, qint64 limitGB, qsizetype count);
// The question asked when `count` thumbnails don't fit: build the first `fit` (offered
// only when some fit), open the caching settings, or cancel.
Alert roomAlert(const Room &room, qsizetype count);

// The navigator's command for `folders`: the job's title ("2018 and subfolders",
// "3 folders") and its key ("nav|/A|/B|deep").
QString title(const QStringList &folders, bool recursive);
QString key(const QStringList &folders, bool recursive);
// Its question for `missing` of `total` photos: build them, or cancel.
Alert buildQuestion(const QString &title, qsizetype missing, qsizetype total);
// Its banners when nothing is to be built.
QString noPhotos(const QString &title);
QString allKept(qsizetype total, const QString &title);

// The banner after "Don't Ask Again".
QString neverAgain();

// The buttons' titles.
QString buildTitle(qint64 count); // "Build 29,127"
inline const QString buildThumbnails = QStringLiteral("Build Thumbnails");
inline const QString openSettings = QStringLiteral("Open Settings…");

} // namespace ThumbOffer
