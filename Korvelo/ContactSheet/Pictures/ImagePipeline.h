#pragma once

#include "Korvelo/ContactSheet/Pictures/PictureJob.h"
#include "Korvelo/ContactSheet/Pictures/PictureSources.h"

#include <QColorSpace>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The one picture loader of the main window: thumbnails for the grid, loupe-size previews
// and full-size pictures, each read on a worker, converted once into the screen's colour
// space and handed back on the main thread, where it is kept and announced. Files are
// known by path. The screen and the machine are handed in, so it runs without a display.
//
// Thread: every member is called on the main thread and every callback runs there; the
// workers receive copies of what they need and report back through queued main-thread
// tasks that are dropped once the pipeline is gone.
class ImagePipeline
{
public:
    // What the pipeline is sized by.
    struct Machine
    {
        int processors = 1;
        qint64 memoryBytes = 0;
        int loupePixels = 0;      // the main screen's longer side in device pixels
        QColorSpace screenSpace;  // invalid: sRGB

        // This computer and its main screen (the first screen when there is no main one).
        static Machine current();
    };

    // Queue widths and memory budget: loupe loads 4 under 8 processors, else half of them;
    // thumbnails 2 under 6, else a third; thumbnails kept in memory 500 under 20 GiB, else
    // 25 per GiB up to 1,500.
    static int loupeQueueWidth(int processors);
    static int thumbQueueWidth(int processors);
    static int thumbLimitFor(qint64 memoryBytes);

    static constexpr int thumbPixels = 400;

    explicit ImagePipeline(const Machine &machine = Machine::current(),
                           PictureSources sources = PictureSources::standard());
    ~ImagePipeline();
    ImagePipeline(const ImagePipeline &) = delete;
    ImagePipeline &operator=(const ImagePipeline &) = delete;

    int loupePixels() const { return m_loupePixels; }
    int thumbLimit() const { return m_thumbLimit; }

    // Set once by the owner; each is called on the main thread with the file's path.
    void setOnThumbReady(std::function<void(const QString &)> callback) { m_onThumbReady = std::move(callback); }
    void setOnLoupeReady(std::function<void(const QString &)> callback) { m_onLoupeReady = std::move(callback); }
    // A thumbnail load found no picture in the file (a RAW file without a preview).
    void setOnThumbMissing(std::function<void(const QString &)> callback) { m_onThumbMissing = std::move(callback); }
    // The file's pictures were dropped because its edited copy arrived or the edit display
    // changed: the owner asks again for what it shows.
    void setOnSidecarEdited(std::function<void(const QString &)> callback)
    {
        m_onSidecarEdited = std::move(callback);
    }

    // The open sheet's maps, replaced whole: orientation overrides (EXIF numbers), file
    // modification dates (part of the disk thumbnail key), and RAW files' paired JPEGs.
    const QHash<QString, int> &orientations() const { return m_orientations; }
    void setOrientations(QHash<QString, int> orientations) { m_orientations = std::move(orientations); }
    void setFileDates(QHash<QString, QDateTime> dates) { m_fileDates = std::move(dates); }
    const QHash<QString, QString> &pairJPEG() const { return m_pairJPEG; }
    void setPairJPEG(QHash<QString, QString> pairs) { m_pairJPEG = std::move(pairs); }

    // --- Thumbnails ---
    // The held thumbnail or null; a hit counts as a use for the least-recently-used trim.
    QImage thumbImage(const QString &file);
    // Queues a load unless one is held or queued; the result arrives through onThumbReady.
    // A file that can't be read makes no callback and is tried again at its next request.
    void requestThumb(const QString &file);
    // Cancels queued loads of files outside `keep`; loads already running deliver as usual.
    void cancelThumbs(const QSet<QString> &keep);
    // The file changed on disk: drops everything held or queued for it, disk thumbnails too.
    void forget(const QString &file);
    // Records (or, with nullopt, removes) the file's orientation override and drops its
    // pictures. Disk thumbnails stay: they are keyed by orientation.
    void setOrientation(const QString &file, std::optional<int> exif);
    // The sheet was replaced or closed: cancels every queued load and empties the caches.
    void reset();
    int thumbCount() const { return int(m_thumbs.size()); }
    // The box, in device pixels, that the grid shows thumbnails in. Each thumbnail loaded
    // from then on also comes with a copy scaled smoothly into that box, made on the worker,
    // so the grid never scales a newly shown thumbnail on the main thread. A new box drops
    // the copies made for the old one; an empty box makes none.
    void setThumbFit(QSize pixels);
    // The held thumbnail's copy fitted to the current box, or null (none made yet, or the
    // thumbnail is no larger than the box).
    QImage fittedThumbImage(const QString &file) const { return m_thumbFitted.value(file); }
    bool isThumbPending(const QString &file) const { return m_thumbPending.contains(file); }
    // What a thumbnail load makes of the picture it read, on its worker: the picture in the
    // screen's colour space and in the layout a pixmap keeps, and its copy scaled smoothly
    // into the grid's box (null when the picture is no larger). Any thread.
    struct ThumbPictures
    {
        QImage image;
        QImage fitted;
    };
    static ThumbPictures thumbPictures(QImage picture, const QColorSpace &space, QSize box);
    // A thumbnail load's whole work on its worker: the picture from the disk cache, else
    // from the file's preview (then kept in the cache), made into its pictures as above;
    // null pictures when the file gives none. Any thread.
    static ThumbPictures loadThumb(const PictureSources &sources, const QString &source,
                                   const std::optional<QDateTime> &date, std::optional<int> display,
                                   const QColorSpace &space, QSize box);
    // Whether the file's last thumbnail load found no picture; until it is forgotten, or
    // a later load finds one.
    bool isThumbMissing(const QString &file) const { return m_thumbMissing.contains(file); }

    // --- Loupe previews ---
    // Holds loupe-size previews of exactly these files, the current one first (loaded at
    // very high priority, the next two high, the rest normal); everything else is dropped,
    // running loads included.
    void keepLoupe(const QList<QString> &files);
    // The held loupe preview or null; changes nothing.
    QImage loupeImage(const QString &file) const { return m_loupe.value(file); }
    bool isLoupePending(const QString &file) const { return m_loupePending.contains(file); }

    // --- Full-size pictures ---
    // Delivers the file's full-size picture to `completion` on the main thread, never before
    // returning: the finished render when there is one; else the largest preview (or null)
    // and, when a RAW render follows and succeeds while the file is still wanted, the render.
    // Only the two files asked for last keep full-size state.
    void loadFull(const QString &file, std::function<void(const QImage &)> completion);
    // The part `fraction` of the file's full-size picture (fractions of the upright picture,
    // y down from its top), decoded alone, reduced where it still fills the `onScreen`
    // device pixels the view gives it, and made ready for the screen, delivered with
    // the fraction it covers to `completion` on the main thread, never before returning:
    // so the part of a zoomed photo in view turns sharp long before loadFull's whole
    // picture arrives. A null picture when the file can't be decoded in parts (only JPEGs
    // can, a RAW file's paired JPEG among them). It runs on a worker of its own, beside
    // loadFull's, the latest request first; never called once the pipeline is gone.
    void loadRegion(const QString &file, const QRectF &fraction, QSize onScreen,
                    std::function<void(const QImage &picture, const QRectF &covered)> completion);
    // Whether no sharper picture of the file is coming.
    bool fullIsFinal(const QString &file) const;
    // Drops the full-size state of every wanted file (the owner leaves the loupe).
    void dropFull();

    // --- Lightroom edits ---
    bool showEdits() const { return m_showEdits; }
    // Switching drops the pictures that showed the other way and calls onSidecarEdited for
    // each thumbnail to redo.
    void setShowEdits(bool show);

    // The file a picture is read from when it has no paired JPEG: the converted copy that
    // carries its Lightroom edits when edits are shown and one exists, else the file (a
    // conversion is then started through `pipeline` on the main thread). Any thread.
    static QString editedSource(const QString &file, bool edits, const PictureSources &sources,
                                const std::weak_ptr<ImagePipeline *> &pipeline);

    // Whether no load, render or conversion is queued or running on a worker. What the
    // finished ones posted may still wait for the main thread's event loop.
    bool isIdle() const;

private:
    struct ThumbResult;
    struct LoupeResult;
    struct FullResult;
    class FullLoadTicket;

    void thumbArrived(const ThumbResult &result);
    void trimThumbs();
    // `thumb` scaled smoothly into `box`, or null when it is no larger. Any thread.
    static QImage fitted(const QImage &thumb, QSize box);
    void convertSidecar(const QString &file);
    void loupeArrived(const LoupeResult &result);
    void fullArrived(const QString &file, const FullResult &result, const std::function<void(const QImage &)> &completion);
    void want(const QString &file);
    // A full-size load begins and, when the ticket it holds goes with its work (run or
    // dropped), ends.
    std::shared_ptr<FullLoadTicket> fullLoadBegins();
    void fullLoadEnded();
    void letGo(const QString &file);
    void startRender(const QString &file, const QImage &preview, std::function<void(const QImage &)> completion);
    void renderArrived(const QString &file, const std::shared_ptr<PictureJob> &job, const QImage &picture);
    void dropPictures(const QString &file);
    void queueThumb(const QString &file);

    template <typename Value>
    static std::optional<Value> lookUp(const QHash<QString, Value> &map, const QString &key)
    {
        const auto found = map.constFind(key);
        return found == map.constEnd() ? std::nullopt : std::optional<Value>(*found);
    }
    static void cancelPending(QHash<QString, std::shared_ptr<PictureJob>> &pending, const QString &file);

    // The queues, each named for its work. Loupe: loupe previews (counted as picture
    // traffic, current photo first), one at a time while a full-size picture is loading, so
    // the neighbours' previews loaded in advance leave the processor to the picture the user
    // waits for. Full: full-size pictures, two at a time (the two files that keep full-size
    // state), never behind a loupe preview loaded in advance. Thumbnails: the grid's,
    // cancelled when they scroll away. Sidecar: edit conversions, two at a time, never
    // cancelled. Render: full-size RAW renders, one at a time. Region: the parts of zoomed
    // photos in view, one at a time. Release: the thumbnails a trim let go, freed one sweep
    // at a time.
    QThreadPool m_loupeQueue;
    QThreadPool m_fullQueue;
    QThreadPool m_thumbQueue;
    QThreadPool m_sidecarQueue;
    QThreadPool m_renderQueue;
    QThreadPool m_regionQueue;
    QThreadPool m_releaseQueue;

    std::shared_ptr<const PictureSources> m_sources;
    // What queued results hold weakly: reset on destruction, on the main thread, so a
    // result posted later finds it empty.
    std::shared_ptr<ImagePipeline *> m_self;

    int m_loupePixels = 0;
    int m_loupeWidth = 1;
    int m_fullLoads = 0; // queued or running
    int m_thumbLimit = 0;
    QColorSpace m_thumbSpace;

    std::function<void(const QString &)> m_onLoupeReady;
    std::function<void(const QString &)> m_onThumbReady;
    std::function<void(const QString &)> m_onSidecarEdited;
    std::function<void(const QString &)> m_onThumbMissing;

    QHash<QString, QImage> m_loupe;
    QSet<QString> m_loupeEdited; // held loupe previews that depend on the edit display
    QHash<QString, std::shared_ptr<PictureJob>> m_loupePending;
    QHash<QString, QImage> m_thumbs;
    QHash<QString, QImage> m_thumbFitted; // copies of held thumbnails fitted to m_thumbFit
    QSize m_thumbFit;
    QHash<QString, std::shared_ptr<PictureJob>> m_thumbPending;
    QSet<QString> m_thumbMissing;
    QHash<QString, qint64> m_thumbUsed;
    qint64 m_thumbTick = 0;

    QHash<QString, int> m_orientations;
    QHash<QString, QDateTime> m_fileDates;
    QHash<QString, QString> m_pairJPEG;

    QSet<QString> m_sidecarConverting;
    QSet<QString> m_sidecarThumbs; // held thumbnails read from a converted edit copy
    bool m_showEdits = true;

    QHash<QString, QImage> m_rendered;
    QList<QString> m_renderWanted; // oldest first, at most two
    QHash<QString, std::shared_ptr<PictureJob>> m_renderPending;
    QHash<QString, std::function<void(const QImage &)>> m_renderCallbacks;
    QSet<QString> m_previewIsFull;
};
