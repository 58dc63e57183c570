#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

struct ss_handle;

namespace SpaceSaver {
class BatchAllowance;
}

// Space Saver's work on one JPEG at a time and on sets of them: find the coarsest
// requantisation that still looks untouched (or that fits a size limit), write the smaller
// file, check it and put it in place, over the photo or as a copy elsewhere; and the file
// services around that: collecting JPEGs from folders, sizes and dimensions, and an
// estimate of a whole set before it starts. Nothing here throws out of process() or
// shrink(); every function may run on any thread, one call per photo.
namespace SpaceSaver {

// The score at or above which a requantised photo looks unchanged.
inline constexpr double target = 88;
// With a size limit, a score below this is visible loss.
inline constexpr double visibleBelow = 82;
// The scale search's bounds, in natural-log units of the engine's scale (2 to 300).
extern const double lowest;
extern const double highest;
inline constexpr qint64 mb = 1'000'000;

// What to do with photos that can't reach the limit without visible loss; the texts are
// what the user picks from, in this order.
enum class TooBig { shrink, fitAnyway, leave };
QString text(TooBig tooBig);
std::optional<TooBig> tooBigFrom(const QString &text);
QList<TooBig> allTooBig();

struct Options
{
    std::optional<qint64> maxBytes; // none: as small as it goes unseen
    TooBig tooBig = TooBig::shrink;
    // A batch's searches learn from each photo for the next; none: each photo on its own.
    BatchAllowance *allowance = nullptr;
};

struct Shrunk
{
    int width = 0, height = 0;
    friend bool operator==(const Shrunk &, const Shrunk &) = default;
};
struct Failed
{
    QString message;
    friend bool operator==(const Failed &, const Failed &) = default;
};
enum class Kept { saved, fitAnyway, alreadySmall, leftTooBig, signedPhoto };
using Outcome = std::variant<Kept, Shrunk, Failed>;

struct Result
{
    QString source;
    std::optional<QString> output; // where the photo is now; none when failed
    qint64 before = 0;
    qint64 after = 0; // equal to before whenever the bytes didn't change
    Outcome outcome;
};

// ---- One photo (SpaceSaver_Process.cpp, SpaceSaver_Search.cpp, SpaceSaver_Shrink.cpp) ----

// `output` equal to `source` rewrites the photo in place; otherwise it is the copy's
// place in another folder, which must not be taken (the caller gives each photo its own).
Result process(const QString &source, const QString &output, const Options &options);
// The coarsest scale whose sample tiles and whole picture both reach `target`: at most
// seven tile scores a search, searched again while the whole picture falls short (up to
// four whole-picture scores); none when even the finest scale falls short. With a batch's
// `allowance` the first search asks the tiles for what the batch's last photos needed
// over the target, and a pass whose own gap asks clearly less is searched again at that,
// coarser, keeping the scale it passed at if the whole picture falls short there; the
// photo's ask is then learned for the next.
std::optional<double> autoScale(ss_handle *handle, double target, BatchAllowance *allowance = nullptr);
// The smallest scale whose sequential encoding fits `maxBytes` × `slack`; none when not
// even the coarsest does.
std::optional<double> scaleForSize(const QString &source, qint64 maxBytes, double slack);
// The photo made smaller in pixels until it fits.
Result shrink(const QString &source, const QString &output, qint64 maxBytes, qint64 before);

// ---- Files (SpaceSaver_Files.cpp, SpaceSaver_Estimate.cpp, SpaceSaver_Place.cpp) -------

bool isJPEG(const QString &path);
struct Scan
{
    QStringList jpegs; // sorted as the file manager sorts names
    int others = 0;    // other regular files
};
// Hidden files, links and anything but regular files are passed over; a deep scan
// enters subfolders but follows no link into one.
Scan scan(const QString &folder, bool deep);
// Each photo once, by its cleaned path, in the order first met: folders that overlap
// would list a photo twice, and two workers must never rewrite one photo at once.
QStringList eachOnce(const QStringList &jpegs);
qint64 fileSize(const QString &path);
std::optional<std::pair<int, int>> dimensions(const QString &path);

struct Estimate
{
    QString path;
    int width = 0, height = 0;
    qint64 bytes = 0;
    qint64 autoBytes = 0; // the size after an automatic run, never above bytes
};
// The largest `sample` photos measured on up to six threads, the rest extrapolated from
// the upper quartile of their bytes per pixel. Photos without dimensions are left out.
QList<Estimate> estimate(const QStringList &photos, int sample);

// The hidden name a finished file is written under in `folder` before it takes its place.
QString temporaryIn(const QString &folder);
// Puts the finished temporary file at a new output with the source's permissions and
// file-manager tags. Never over an existing file: a taken name gives way to a free one
// ("IMG_0001-A.jpg"). Returns where it went; throws Korvelo::Error.
QString place(const QString &temporary, const QString &source, const QString &output);
// An unchanged copy of the photo at a new output, placed the same way.
QString copyAsIs(const QString &source, const QString &output);

} // namespace SpaceSaver
