#pragma once

#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Volumes;

// The writing half of a photo export: each photo rendered and written by the export
// engine into its folder under a free name, one after the other, never over a file. The
// names, texts and folders are worked out beforehand, where the sheet and the settings
// are read; this half reads only its own copies. Any thread.
namespace PhotoExport {

struct Item
{
    Photo photo;
    std::optional<QString> folder; // none: the photo has nowhere to go
    QString stem;                  // as a template filled it: cleaned before use
    QString watermarkText;
    IPTC::Values iptc;
    FramePlacement placement;
};

struct Result
{
    QStringList written;  // in writing order
    QList<qsizetype> from; // for each written file, the position of its item
    QStringList failures; // one line each, beginning with the file's name
    int skipped = 0;
};

// The stem a filled template gives, cleaned to one name in a folder (no "/", control
// characters, hidden or "." names; spaces kept) and cut so that it still names a file
// with `extension` and a clash's letters; the photo file's own stem when nothing is left.
QString cleanStem(const QString &filled, const Photo &photo, const QString &extension);

// Writes every item with `settings` (their watermark already the job's). With
// `skipTaken`, a photo whose name is already in its folder is counted as skipped. A
// folder on a drive that is not connected fails its photos rather than being made again
// on the disk beneath. When the settings ask to sign and the signing identity can't be
// had, every photo fails with the reason and none is written. `progress` hears the number of photos done after each one.
Result run(const QList<Item> &items, const ExportSettings &settings, bool skipTaken, const Volumes &volumes,
           const std::function<void(qsizetype done)> &progress = {});

} // namespace PhotoExport
