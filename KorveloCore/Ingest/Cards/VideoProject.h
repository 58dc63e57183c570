#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// The core's side of video ingest: which files of a card are video material, what each
// clip says of itself, and the names and texts a video card is filed under and reported in.
//
// Readers of clips and sidecars never throw: they answer nothing, or leave one fact at its
// default. They block while FFmpeg reads, so callers stay off the main thread.
namespace VideoProject {

// The video sub-folder of a project or ingest destination.
QString root();
// The folder that receives the video reports.
QString reports();

// The folders below a card's root where cameras keep their clips, in upper case with "/"
// between levels: "PRIVATE/M4ROOT", "AVCHD", "XDROOT", ...
const QStringList &videoCardFolders();
// Whether the file's extension is one of a video file (Video::extensions()).
bool isVideoFile(const QString &path);

// The files of a card (its root at `root`) that are video material: those below a video
// card folder (videoCardFolders()); on a card with clips and no photo, every file, so
// sidecars and thumbnails travel with the clips. Reads no file.
QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &root);
// The file's path below `root`, components joined by "/"; its name alone when it lies
// outside.
QString relativePath(const SourceFile &file, const QString &root);

// The facts of one clip. Stored in roll records, so the JSON names never change.
struct ClipInfo
{
    QString file; // the file name
    double seconds = 0;
    double fps = 0; // nominal rate of the first video stream; 0 without one
    int width = 0;
    int height = 0;
    QString codec; // empty without a video stream
    // Hours, minutes, seconds and frames: "01:00:00:00", ";" before the frames when the
    // timecode drops frames.
    std::optional<QString> timecode;
    std::optional<QDateTime> recorded; // the recording time the clip's metadata states
    std::optional<QString> model;
    // The start by the true clock, when the camera's clock offset is known; read() never
    // sets it.
    std::optional<QDateTime> trueStart;

    // None when the clip has no readable positive duration.
    static std::optional<ClipInfo> read(const QString &path);
    // A four-character code (first character most significant) as its codec's name:
    // "avc1" is "H.264", "apco" "ProRes 422 Proxy"; codes outside the table as their
    // trimmed characters, "?" when those are not ASCII.
    static QString codecName(std::uint32_t code);
    // The duration rounded to whole seconds: "1:15", from an hour on "1:02:05".
    QString length() const;

    QJsonObject toJson() const;
    // None when a required member is missing or of the wrong type.
    static std::optional<ClipInfo> fromJson(const QJsonObject &json);

    friend bool operator==(const ClipInfo &, const ClipInfo &) = default;
};

// The timecode text of a timecode track's frame count: "HH:MM:SS:FF", hours wrapping at
// 24; with `dropFrame` ";" before the frames, and at 30 and 60 frames a second the count
// of real frames turned into drop-frame counting. None without frames per second.
std::optional<QString> timecode(std::int64_t frame, int quanta, bool dropFrame);

// What a Sony XML sidecar (C0001M01.XML beside C0001.MP4) says of its clip.
struct SonyXML
{
    QString model; // never empty
    QString serial;
    std::optional<QDateTime> date;
};
// The first sidecar of the clip in its folder's listing; none when it can't be read or
// names no model.
std::optional<SonyXML> sonyXML(const QString &clip);
// The same from a sidecar's text.
std::optional<SonyXML> parseSonyXML(const QString &text);

// One frame of a rate lasting value ÷ timescale seconds: NTSC rates as 1001 ticks,
// others as one tick of the rounded rate.
struct FrameDuration
{
    std::int64_t value = 1;
    std::int64_t timescale = 1;
    friend bool operator==(const FrameDuration &, const FrameDuration &) = default;
};
FrameDuration frameDuration(double fps);

// The camera of a clip as its card tells it: a Sony sidecar's model, serial and date, else
// the clip's own recording time and model.
struct Identity
{
    std::optional<QDateTime> date;
    QString model;
    // The serial number; "model:" and the model when only that is known; empty for neither.
    QString serial;
};
Identity identity(const QString &clip);

// "A-Cam (ILCE-7SM3 ·7B3C)": the letter, the model (or "Camera") and the serial's last four
// characters, left out for an empty or "model:" serial.
QString cameraFolder(const QString &letter, const QString &model, const QString &serial);

// The card's first clip in file manager order (CLIP9 before CLIP10, case ignored).
std::optional<SourceFile> firstClip(const QList<SourceFile> &files);
// What recognises a card again: the camera key, the name of the card's first clip in file
// manager order, and its size, joined by "|"; the camera key and "||0" without a clip.
QString cardKey(const QString &camera, const QList<SourceFile> &files);

// A folder's camera letters and roll names, kept in its ".korvelo-video.json" so that a card
// or camera seen again keeps its names and new cards go on with the numbering. A plain value:
// the caller owns it between load and save.
struct Registry
{
    QMap<QString, QString> letters; // camera key → letter: A … Z, then AA … ZZ
    QMap<QString, QString> rolls;   // card key → roll name: the letter and a number, A001

    // The registry file's name in its folder.
    static QString fileName();
    // An empty registry when the file is missing, unreadable or of the wrong shape.
    static Registry load(const QString &folder);
    // Replaces the file in one step. A file there that is not a registry is set aside under
    // a free name first, never overwritten. Throws Korvelo::Error naming the file.
    void save(const QString &folder) const;
    // Loads the folder's registry afresh, lets `edit` assign letters and rolls, and saves it,
    // while holding the folder against every other reserve(), in this process or another:
    // two ingests into one folder never give two cards one roll. Gives the saved registry;
    // throws Korvelo::Error naming the registry file and why (the file as it was) when the
    // folder can't be locked or the file written, or what `edit` throws.
    static Registry reserve(const QString &folder, const std::function<void(Registry &)> &edit);

    // Takes in the letters and rolls of `planned` (a copy loaded earlier and assigned to),
    // unless another camera or card has one of them here: false then, and nothing changes.
    bool takeIn(const Registry &planned);

    // The camera's letter, giving a new camera the first free name (gaps are filled).
    // Throws Korvelo::Error once all 702 names are in use.
    QString letter(const QString &camera);
    // The card's roll: the one recorded, whatever the letter; else the letter and one past
    // the highest number of that letter's rolls.
    QString roll(const QString &card, const QString &letter);
    // A … Z for 0 … 25, AA … ZZ for 26 … 701; none beyond.
    static std::optional<QString> letterName(int index);

    // The file's text: two-space indentation, " : " between names and values, names sorted.
    QByteArray encoded() const;
    // None unless both maps are there as objects of texts.
    static std::optional<Registry> decoded(const QByteArray &bytes);

    friend bool operator==(const Registry &, const Registry &) = default;
};

// One copied file of a roll, with the checksum the copy computed.
struct HashedFile
{
    QString path;
    std::int64_t size = 0;
    QDateTime modified;
    std::uint64_t xxh64 = 0;
};
// The media hash list (MHL 1.1) of a roll's copies, for an editor or data wrangler to check
// them by: every file of some size, by path, with its XXH64; the login and host names of
// who made it. `roll` names the list's roll to its caller only.
QString mhl(const QString &roll, const QList<HashedFile> &files, const QDateTime &started, const QDateTime &finished,
            const QString &tool);
// The files a hash list made by mhl() lists, in its order; those of an entry that is not
// whole (a size, date or hash missing or unreadable) are left out, as is everything of a
// text that is not such a list.
QList<HashedFile> mhlFiles(const QString &text);

struct RollRecord;
// The day's timeline (FCPXML 1.10) with every camera on its own lane and every clip at its
// start by the true clock (else the camera's), so an editor imports the day in sync. Clips
// lie at `root`, a roll's folder, then their keys. None when no clip has a start.
std::optional<QString> fcpxml(const QString &day, const QList<RollRecord> &rolls, const QString &root);

// The HTML page of one ingested card: a title, a table of its facts and one of its clips.
// Every text is escaped, the clips' timecodes too: a file's tags are anyone's text.
QString report(const QString &title, const QList<std::pair<QString, QString>> &rows, const QList<ClipInfo> &clips);

} // namespace VideoProject
