#pragma once

#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "Platform/Drives/MountTable.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Reading what a memory card holds: whether a volume or folder is a camera card, where
// its files begin, and its files with their capture facts and lock flags.
//
// Stateless; every function may run on any thread and blocks it (callers use background
// threads). Nothing throws: an unreadable card lists nothing, an unreadable entry is left
// out and an unreadable file keeps its file-system dates.
namespace CardScanner {

// What one file tells of its shot: when, which camera model, which body.
struct CaptureFacts
{
    QDateTime date;
    QString camera;
    // The serial key: the serial number, or "model:" and the model name.
    QString serial;
};

// The lower-case extensions capture facts are read from: RAW, JPEG, HEIF and TIFF.
const QSet<QString> &imageExtensions();

// The folder where the camera's files begin: "DCIM" below `url`, else `url` itself when
// it holds a video card's marker folder; none for anything else. A marker reached through
// a symbolic link, or below a `url` that is one, does not count.
std::optional<QString> cardBase(const QString &url);
bool isCard(const QString &url);
// The mount points of `mounts` that might be cards: every drive but the system disk, once
// each, in table order. Asks the table only; isCard() is the slow part.
QStringList drives(const QList<MountTable::Entry> &mounts);
// The same of the mounts now.
QStringList mountedDrives();
// The drives among `drives` that hold a camera card, in their order, wherever they are
// mounted: the ingest offers these as sources and the navigator shows them, so a card
// is never one and not the other. Looks into every drive, so it may wait on a slow one.
QStringList cards(const QStringList &drives);

// Every regular file of the card or folder at `url`, hidden, catalogue and "CANONMSC"
// entries left out and no symbolic link followed (a base folder that is one lists nothing), filtered by their lock flag, with capture facts filled in and unknown
// cameras keyed.
QList<SourceFile> scan(const QString &url, IngestSettings::LockFilter lock);

// What scan() passes over on a card read from its DCIM folder: the regular files of its
// video-card folders beside it (VideoProject::videoCardFolders()), listed as scan() lists, with
// no facts read. Nothing for any other card or folder.
QList<SourceFile> videoBesidePhotos(const QString &url);
// scan() with videoBesidePhotos() among the files: what the video ingest reads of a card,
// so the clips of a card with photos are not left behind by both ingests.
QList<SourceFile> scanWithVideo(const QString &url, IngestSettings::LockFilter lock);

// What scan() leaves out that may still be a photo, whatever its lock flag: the regular
// files with hidden names (a camera or a computer may still have named a photo so,
// "..JPG"), then the symbolic links with plain names (to a file or a folder, which the
// scan never follows), each group by path in sorted order. Hidden folders are not looked
// into, and a hidden link is the computer's own.
QStringList hiddenFiles(const QString &url);
// Whether a name is hidden (begins with a point): cameras and computers name their own
// housekeeping files so, and the scan leaves them out.
bool isHiddenName(const QString &name);

// The rest of what scan() leaves out for what it is rather than for its name: the entries
// with plain names that are neither folders, regular files nor symbolic links (named pipes,
// sockets, devices), by path in sorted order, each with its kind: "named pipe", "socket",
// "device". Their names alone do not tell them from photos, so the plan carries them with
// their kind among the files it leaves on the card. None is opened: a named pipe would
// hold the scan until something wrote to it.
QList<SourcePlan::Left> specialFiles(const QString &url);
// Whether a SourcePlan::Left's reason is one of specialFiles()' kinds.
bool isSpecialFileKind(const QString &why);

// The names of hiddenFiles()' entries grouped by why the scan left them, hidden names
// first, each group in the given order with its reason: "hidden name(s)", "symbolic
// link(s)". Groups without names are left out.
struct PassedOver
{
    QStringList names;
    QString reason;
};
QList<PassedOver> passedOver(const QStringList &names);

// Gives every file of a shot (same folder and name without extension) the capture facts
// of the shot's first file that yields them, RAW files first; where no picture of the
// shot does, the recording time, model and serial key of its first clip
// (VideoProject::identity, in local time); a shot of a picture without them is marked
// undated. Reads shots in parallel.
void fillMetadata(QList<SourceFile> &files);

// The capture facts of one image file as PhotoInfo::read gives them (the capture time with
// its sub-seconds, the model, the serial); none without a capture time.
std::optional<CaptureFacts> readExif(const QString &url);

// Files with a camera but no serial take the serial most files of that model carry,
// else "model:" and the model name.
void keyUnknownCameras(QList<SourceFile> &files);

// A serial key's short label: its last four characters; empty for a "model:" key.
QString tail(const QString &serial);

} // namespace CardScanner
