#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The feature prints of one photo folder's files with the capture times stacking uses,
// kept on disk so a folder opened again stacks without decoding a picture. An entry is
// found by the file's name, size and whole-second modification time, so a renamed,
// rewritten or touched file is printed again.
//
// The cache file is "Fingerprints/<digest>.json" in the support folder, with the note
// Housekeeping::folderNote names beside it holding the folder's canonical path, so the
// housekeeping can tell whose cache it is and sweep old ones.
//
// One object per open folder in the process: every holder of a folder's cache shares it,
// and once the last lets go the next opening reads the file anew. Every member may be
// called from any thread; entries are guarded by the object's own lock.
class FingerprintCache
{
public:
    struct Entry
    {
        // The capture time used for stacking.
        QDateTime date;
        // The print (FeaturePrint's bytes); none for videos, 360-degree recordings and
        // files whose picture or print could not be made.
        std::optional<QByteArray> print;
        // The print format; entries of any other, or none, count as missing.
        std::optional<int> version;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The current print format.
    static constexpr int version = 6;
    // Longest side of the preview decoded for computeStack's `alsoWith` callback.
    static std::atomic<int> previewPixels;
    // Longest side of the picture actually described.
    static constexpr int printPixels = 512;
    // The least landmark confidence (FaceDetector::Face::landmarkConfidence) of a face
    // FaceID::trustedFaces keeps, so that patterns the network takes for faces but no face's
    // landmarks fit are dropped; 0 or less keeps every face. Read at every call.
    static std::atomic<double> minLandmarkConfidence;
    // A date before any photo: the capture time of a file that tells none.
    static QDateTime distantPast();

    // The shared cache object of a folder; never fails (a missing or damaged file gives an
    // empty cache). Touches an existing cache file so the housekeeping counts it as used,
    // and writes the folder note beside it when missing.
    static std::shared_ptr<FingerprintCache> folderCache(const QString &folder);
    // The cache file of a folder, without touching the disk: the first 8 bytes of the
    // SHA-256 digest of its canonical path as 16 lower-case hexadecimal digits, ".json".
    static QString folderCacheURL(const QString &folder);
    // The path with "." and ".." removed and the symbolic links of its longest existing
    // part resolved, the missing components appended again: one folder reached through a
    // link and directly, or before and after it is made, names one cache.
    static QString canonicalPath(const QString &folder);
    // "name|size|seconds": the file's name as on disk, its size in bytes and its
    // modification time in whole seconds since 1970 (each 0 when unreadable).
    static QString key(const QString &photo);

    // A new entry for one photo, decoding its preview (none for videos and 360-degree
    // recordings). `alsoWith` is handed the preview decoded at previewPixels before it is
    // scaled down, on the calling thread; without it the preview is decoded at the
    // print's own size. Slow; any thread, several at once.
    static Entry computeStack(const QString &photo, const std::function<void(const QImage &)> &alsoWith = {});
    // The print of a picture, or none.
    static std::optional<QByteArray> featurePrint(const QImage &picture);
    // The picture scaled to `longestSide` when larger (sRGB, no alpha), else unchanged;
    // null when no picture can be made.
    static QImage downscale(const QImage &picture, int longestSide);
    // The distance of two entries' prints, or none when either entry or print is missing
    // or unreadable.
    static std::optional<float> distance(const std::optional<Entry> &first, const std::optional<Entry> &second);
    // The stacks of the frames in the given order (Stacks::build) from their entries; a
    // frame without an entry or print stands alone. Decodes the prints in parallel and
    // blocks until done.
    static QList<QList<int>> stacks(const QList<std::optional<Entry>> &entries);

    // A cache for a given file, read now and registered nowhere.
    explicit FingerprintCache(const QString &url);
    FingerprintCache(const FingerprintCache &) = delete;
    FingerprintCache &operator=(const FingerprintCache &) = delete;

    const QString &url() const { return m_url; }
    // The photo's entry when one of the current version is stored under its key.
    std::optional<Entry> entry(const QString &photo) const;
    // Stores the entry under the photo's key, in memory only.
    void set(const Entry &entry, const QString &photo);
    // Writes every entry to the cache file; a failure is ignored and the entries stay.
    void save() const;

    // The entries of a cache file's bytes; empty when any part fails to read.
    static QHash<QString, Entry> parse(const QByteArray &bytes);
    static QByteArray serialise(const QHash<QString, Entry> &entries);

private:
    QString m_url;
    mutable std::mutex m_lock; // guards m_entries
    QHash<QString, Entry> m_entries;
};
