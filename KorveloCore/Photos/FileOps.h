#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "Platform/Errors/Error.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// File operations on photos. A photo on disk is rarely one file: a RAW may have a JPEG
// twin, a sidecar, extra files and a voice memo, and they travel together. Existing files
// are never replaced unless the caller says so, and what is given up goes to the Trash
// where the volume has one.
//
// Holds no state and takes no lock: any thread. A `taken` set belongs to its caller, who
// passes the same set to a run of copies into one folder.
namespace FileOps {

// Which members of a RAW and JPEG pair an operation takes. The texts are shown in menus.
enum class Pairing { both, jpegOnly, rawOnly };
QList<Pairing> allPairings();
QString toString(Pairing pairing);
std::optional<Pairing> pairingFromString(const QString &text);

struct CopyOptions
{
    Pairing pairing = Pairing::both;
    bool move = false;
    // Keep the given stem even when its names are taken, replacing the files there (the
    // old ones go to the Trash once the new ones are in place).
    bool overwrite = false;
    bool copyWAV = true;
};

// One planned rename of one file.
struct Move
{
    QString from;
    QString to;
    friend bool operator==(const Move &a, const Move &b) = default;
};

// The failure of a file operation; what() is the user's sentence.
class Failure : public Korvelo::Error
{
public:
    enum class Kind { exists, failed };

    // "<name> already exists".
    static Failure exists(const QString &url);
    // "<name>: <reason>", the reason being the system's text for the error.
    static Failure failed(const QString &url, const QString &reason);

    Kind kind() const noexcept { return m_kind; }
    const QString &url() const noexcept { return m_url; }

private:
    Failure(Kind kind, QString url, const QString &sentence);

    Kind m_kind;
    QString m_url;
};

// The photo's files in the order they travel: the pair members the pairing takes, the
// extra files and sidecar that exist, and (with `wav`) one voice memo of the same stem.
QStringList companions(const Photo &photo, Pairing pairing, bool wav);

// Bijective base-26 letters from zero: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA".
QString letters(qint64 n);

// `stem`, or the first of stem-A, stem-B, ... whose names (stem "." suffix) are neither
// in `taken` (case aside) nor in the folder, and with which no photo-kind file in the
// folder or in `taken` shares its stem (case aside): a second photo under one stem (A.CR3
// beside A.NEF) would hide the other from the scan and share its sidecar. Nor may a
// sidecar or voice memo in the folder share it, which the copy would take as its own.
// An empty suffix stands for a file of no extension, named by the stem alone.
QString freeStem(const QString &stem, const QStringList &suffixes, const QString &folder, const QSet<QString> &taken);
// The same, with the folder's photo stems listed beforehand (Names::photoStemsIn), for
// callers that name many files in one folder and list it once.
QString freeStem(const QString &stem, const QStringList &suffixes, const QString &folder, const QSet<QString> &taken,
                 const QHash<QString, QStringList> &stemsInFolder);

// Copies (or moves) the photo's files into `folder` under `stem` (cleaned; the old stem
// when none is given, when it cleans to nothing, and always for 360-degree recordings,
// whose names tie their files together), every file through a verified copy or, for a
// move within one volume, an exclusive rename. The names chosen join `taken`. Gives the
// path of the photo's main file in the folder.
// Throws Failure, VerifiedCopy::Failure or Trash::Failure; a copy that fails leaves no new
// file behind, moves its files back and replaces nothing.
QString copy(const Photo &photo, const QString &folder, const std::optional<QString> &stem, const CopyOptions &options,
             QSet<QString> &taken);

// What one copy did: the photo's main file in the folder, and each file it took with the
// place it arrived at, so a backup following it mirrors exactly these files and never a
// stranger's that happens to share the new stem.
struct Copied
{
    QString main;
    QList<Move> files;
};
// copy(), telling which files travelled.
Copied copyReporting(const Photo &photo, const QString &folder, const std::optional<QString> &stem,
                     const CopyOptions &options, QSet<QString> &taken);

// Moves every file of every photo to the Trash. Gives the photos whose volume has no
// Trash (their files are left alone, for the caller to offer deleting them); throws the
// first other Trash::Failure at once, leaving what was moved before it in the Trash.
QList<Photo> trash(const QList<Photo> &photos);
// Whether the error says the volume has no Trash.
bool isNoTrash(const std::exception &error);

// Removes every existing file of every photo; throws Failure for the first that can't go.
void deleteImmediately(const QList<Photo> &photos);

// The mount point of the volume holding the path (of its folder when the path does not
// exist yet); none when neither can be examined.
std::optional<QString> volume(const QString &path);
// Whether a volume is mounted exactly at `root`.
bool isMounted(const QString &root);

// Batch renames in place. A plan has one entry per photo, in order: the moves of its
// files, empty when the photo keeps its names. New names stay unique across the batch
// (names claimed in one folder block them in every folder of the batch) and away from
// files that stay.
QList<QList<Move>> renamePlan(const QList<Photo> &photos, const QStringList &newStems);
// Carries a plan out through hidden temporaries, so names may swap or change case only;
// all or nothing: on the first failure every completed step is undone and Failure thrown.
// A file created under a target's name after planning makes it fail with "exists".
void rename(const QList<QList<Move>> &plan);

} // namespace FileOps
