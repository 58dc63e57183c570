#pragma once

#include "Korvelo/ContactSheet/Library/CredentialsScan.h"
#include "Korvelo/ContactSheet/Library/Fingerprints.h"
#include "Korvelo/ContactSheet/Library/LibraryOrder.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/ContactSheet/Library/LibraryStacks.h"
#include "Korvelo/ContactSheet/Library/PhotoGroups.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "KorveloCore/Photos/Crop.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/ContentCredentials/ProvenanceReport.h"
#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Threads/SerialQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The photos behind one contact-sheet tab, in memory: built by scanning folders (or derived
// from an earlier Library after files came and went), filtered, sorted, arranged and
// stacked, with culling fields and capture facts arriving in the background. There is no
// database; a sheet whose files change gets a new Library.
//
// The Library itself keeps the photo set, the writes and undo. The rest lives in objects it
// is made of, each with its own state, reading the photo set as a sorting proxy reads its
// source model: what the grid shows and in which order (LibraryOrder), the stacks
// (LibraryStacks) and the Content Credentials scan (CredentialsScan). The calls below
// that belong to them forward.
//
// A photo is known by its index into photos() for the life of the Library: groups(),
// stacks(), infos(), entries(), personPhotos() and filter().selected all hold such
// indices. A new Library has new indices; whatever survives a replacement is re-found by
// path.
//
// Threads: made, used and released on the main thread; every member below belongs to it
// unless its comment says otherwise, and so do the objects it is made of. Background work
// (theirs too, through weakPart()) holds the Library weakly and hands its results back
// through the main thread's event loop, so callbacks arrive on the main thread (the
// written-file hook alone is called on the write queue). The metadata writes of the sheet
// run on writes(), one at a time.
class Library : public std::enable_shared_from_this<Library>
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    // Which person a person sheet lists.
    struct PersonLink
    {
        QString projectFolder; // the project's standardised folder
        QString personID;
        std::optional<QString> name;
        friend bool operator==(const PersonLink &, const PersonLink &) = default;
    };

    // One photo's culling fields read from its metadata, and the sidecar text read on the
    // way (none for files that keep their metadata inside, and for missing sidecars).
    struct CullRead
    {
        Photo photo;
        std::optional<QString> sidecarText;
    };

    // ---- Building ------------------------------------------------------------------------

    // A sheet of `folders` (repeats dropped; with `recursive`, folders nested in another
    // listed folder too). `scanned` is used as the photo list when given; otherwise the
    // folders are scanned now. Starts the background reads. Never fails: unreadable
    // folders give no photos.
    static std::shared_ptr<Library> make(const QStringList &folders, bool recursive,
                                         std::optional<QList<Photo>> scanned = std::nullopt);

    // `old` after `removed` files vanished and `added` files appeared, without a rescan:
    // only the folders of added files are scanned, and only the new photos are read (at
    // once, on this thread). None when the change is too big or not clear-cut (more than
    // 50 added files, added files that a fresh scan does not give one photo each, a photo
    // the sheet already holds, a RAW removed while its JPEG stays); the caller then
    // rescans. Waits for `old`'s culling read to finish first. Callers drain `old`'s
    // writes before calling.
    static std::shared_ptr<Library> derive(Library &old, const QSet<QString> &removed, const QSet<QString> &added);

    static constexpr int maxAddedFiles = 50;

    Library(Passkey, const QStringList &folders, bool recursive);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // ---- What the sheet is --------------------------------------------------------------

    const QStringList &folders() const { return m_folders; }
    bool isRecursive() const { return m_recursive; }

    // Names the sheet for tab reuse, remembered modes, arrangement files and stack caches:
    // the standardised folder paths, sorted by code point and joined by line feeds.
    const QString &key() const { return m_key; }
    // The same for any folder list; repeated paths count once.
    static QString key(const QStringList &folders);

    // The tab title: title() when set, else the folder names ("a + b", "a + 3 more"), with
    // " + subfolders" for a recursive sheet.
    QString displayName() const;
    const std::optional<QString> &title() const { return m_title; }
    void setTitle(std::optional<QString> title) { m_title = std::move(title); }

    // A person sheet's person, the largest face size per standardised photo path, and the
    // photos that show the person (shown through the selected view of the filter).
    const std::optional<PersonLink> &person() const { return m_person; }
    void setPerson(std::optional<PersonLink> person) { m_person = std::move(person); }
    const QHash<QString, double> &faceSizes() const { return m_faceSizes; }
    void setFaceSizes(QHash<QString, double> sizes) { m_faceSizes = std::move(sizes); }
    const QSet<int> &personPhotos() const { return m_personPhotos; }
    void setPersonPhotos(QSet<int> photos) { m_personPhotos = std::move(photos); }

    // In scan order.
    const QList<Photo> &photos() const { return m_photos; }
    // Capture facts, one per photo; none until the facts read arrives.
    const QList<std::optional<PhotoInfo>> &infos() const { return m_infos; }

    // ---- What the grid shows, and the manual order (LibraryOrder) -----------------------

    const PhotoGroups &groups() const { return m_order.groups(); }
    quint64 groupsRevision() const { return m_order.revision(); }
    // groups() as lists, one per group; made on each call.
    QList<QList<int>> members() const { return m_order.groups().toLists(); }
    QList<int> visible() const { return m_order.visible(); }

    const SheetFilter &filter() const { return m_order.filter(); }
    void setFilter(const SheetFilter &filter) { m_order.setFilter(filter); }
    bool stackWhileFiltering() const { return m_order.stackWhileFiltering(); }
    void setStackWhileFiltering(bool on) { m_order.setStackWhileFiltering(on); }
    SortMethod sort() const { return m_order.sort(); }
    void setSort(SortMethod sort) { m_order.setSort(sort); }
    bool isReversed() const { return m_order.isReversed(); }
    void setReversed(bool reverse) { m_order.setReversed(reverse); }
    const std::optional<QString> &customName() const { return m_order.customName(); }
    void setCustomName(std::optional<QString> name) { m_order.setCustomName(std::move(name)); }
    // Set by the controller when a custom sort is chosen.
    using ContextFor = LibraryOrder::ContextFor;
    void setContextFor(ContextFor contextFor) { m_order.setContextFor(std::move(contextFor)); }
    void reshuffle() { m_order.reshuffle(); }

    void setArrangement(const QStringList &paths) { m_order.setArrangement(paths); }
    void arrange(const QStringList &paths, int position) { m_order.arrange(paths, position); }
    QStringList currentOrder() const { return m_order.currentOrder(); }

    // ---- Other files and file changes (Library_Files.cpp) -------------------------------

    // The number of files in the sheet's folders that belong to no photo (a photo's own
    // companion, extra files and sidecar belong to it); none until counted.
    std::optional<int> otherFiles() const { return m_otherFiles; }
    // Counts once, in the background; the answer arrives through onOtherFilesCounted.
    void countOtherFiles();
    // The count itself; lists folders, so it runs off the main thread. Any thread.
    static int otherFiles(const QStringList &folders, const QList<Photo> &photos);
    // Files of the sheet whose content changed on disk: their dates are refreshed, and a
    // sheet sorted by a time is re-sorted.
    void filesChanged(const QStringList &paths);

    // ---- Background reads (Library_Loading.cpp) -----------------------------------------

    // Whether the photos carry their culling fields yet.
    bool isMetadataReady() const { return m_metadataReady; }
    // Installs the culling read's result when it has arrived; nothing otherwise.
    void mergeMetadata();
    // Blocks until the culling read has ended, then merges it. For operations that change
    // photos and must not be overwritten by the read's result.
    void waitForMetadata();
    // Starts a facts read. `first` reuses the sidecar texts of the culling read (the
    // initial read); later reads (after tools changed capture times or positions in
    // files) read the sidecars again.
    void loadInfo(bool first);

    // Reads a photo's rating, colour class, tag, lock, orientation override and crop.
    // Never fails. Any thread.
    static CullRead readCullFields(const Photo &photo, const LibraryServices &services);
    // A photo's capture facts, corrected by its sidecar's capture date and position when
    // a sidecar text is given. Never fails. Any thread.
    static PhotoInfo readDetails(const QString &photo, const std::optional<QString> &sidecarText,
                                 const LibraryServices &services);

    // Where the sheet lies; asked once, then fixed for the life of the Library.
    bool onCard();
    bool onNetwork();

    // ---- Content Credentials (CredentialsScan) ------------------------------------------

    const QHash<QString, Provenance::Report> &credentials() const { return m_credentials.reports(); }
    // Reports arrive through onCredentials.
    void scanCredentials(const std::optional<QStringList> &only = std::nullopt) { m_credentials.scan(only); }

    // ---- Stacking (LibraryStacks) -------------------------------------------------------

    bool isStacked() const { return m_stacks.isStacked(); }
    void setStacked(bool stacked);
    const QList<QList<int>> &stacks() const { return m_stacks.stacks(); }
    bool stacksReady() const { return m_stacks.isReady(); }
    int stackProgress() const { return m_stacks.progress(); }
    const QList<std::optional<Fingerprints::Entry>> &entries() const { return m_stacks.entries(); }
    // Progress arrives through onStackProgress, the stacks through onStacksReady.
    void startStacking() { m_stacks.start(); }
    void browsing() { m_stacks.browsing(); }

    // ---- Writes -------------------------------------------------------------------------
    // Every change below is made in memory at once, on the main thread, and reaches the
    // files through writes(): one job per photo, in the order made, each editing only the
    // values it changes under the metadata engine's write lock, so another sheet's or
    // program's edit of the other values survives. Files that keep their metadata inside
    // (JPEG, TIFF, HEIC, PSD) are rewritten; every other photo gets its sidecar written.
    // Each operation first waits for the culling read, so a change never lands under the
    // values read from the files. Positions must lie within photos() and be distinct.

    // The queue that runs the sheet's metadata writes, in order.
    SerialQueue &writes() { return m_writes; }
    // Returns once every write queued so far has run. Never from a write itself.
    void waitForWrites() { m_writes.sync([] {}); }

    // Where the one-time safety copies of sidecars and rewritten photos go: "Sidecar
    // backups" in the support folder. Any thread.
    static const QString &backupRoot();

    // Culling (Library_Cull.cpp): applies `change` to each photo in turn; a photo whose
    // rating, colour class and tag all stay is skipped (other fields the change touched
    // stay in memory, unwritten). Each changed photo gets onPhotoChanged and one write
    // job; the call registers one undo step ("Rating", "Color Class", "Tag" or, for
    // several kinds, "Changes"). Returns before any file is written.
    using Change = std::function<void(int position, Photo &photo)>;
    using PhotoChange = std::function<void(Photo &photo)>;
    void update(const QList<int> &positions, const Change &change);
    void update(const QList<int> &positions, const PhotoChange &change);

    // IPTC values (Library_Metadata.cpp): `values` is asked once per position, now. The
    // writes run on writes(); then, on the main thread, onPhotoChanged for every photo
    // still at its position, one undo step "Metadata" covering the photos written, and
    // `done` with one "name: error" line per failed photo.
    using ValuesFor = std::function<IPTC::Changes(int position)>;
    using Failures = std::function<void(const QStringList &failures)>;
    void writeMetadata(const QList<int> &positions, const ValuesFor &values, Failures done = {});
    // The photo's IPTC values once every write queued so far has run. Blocks.
    IPTC::Values readMetadata(int position);

    // Rotation (Library_Rotate.cpp): the photo's EXIF orientation becomes
    // transform(current). A JPEG, TIFF or HEIC file is rewritten and its override cleared;
    // other photos keep the new number as their override and in their sidecar (a Photoshop
    // document in its own XMP). Videos are skipped. `onRotated` gets the value stored, at
    // once, and none again on the main thread once a rewritten file is on disk. No undo
    // step: the caller keeps the earlier orientations. Failures go to onError.
    using Transform = std::function<Orientation(Orientation)>;
    using OnRotated = std::function<void(int position, std::optional<qint64> exif)>;
    void rotate(const QList<int> &positions, const Transform &transform, const OnRotated &onRotated);

    // Crop (Library_Crop.cpp): sets or (none) removes the crop; one undo step "Crop",
    // registered even when no crop changes. Files with Content Credentials are refused.
    void setCrop(const QList<int> &positions, const std::optional<Crop> &crop);

    // A tool's own file operation (Library_Writes.cpp), run on writes() for a copy of
    // each photo, in order; a throw becomes one "name: error" line, and the next photo
    // follows. `done` gets the lines on the main thread. No callback, no undo.
    using Operation = std::function<void(const Photo &photo)>;
    void perform(const QList<int> &positions, Operation operation, Failures done);
    // The same for an operation given every photo at once, so that it can run several
    // side by side; it gives the failure lines itself (see failureLine).
    using BatchOperation = std::function<QStringList(const QList<Photo> &photos)>;
    void performBatch(const QList<int> &positions, BatchOperation operation, Failures done);
    // The line of one failed photo in a Failures list: its file name, ": ", the error (the
    // name once, when the error begins with it already).
    static QString failureLine(const Photo &photo, const std::exception &error);

    // What the image pipeline needs of the photos (Library_Maps.cpp), keyed by photo
    // path: the companion JPEG (only with the setting "previewPairJPEG" on), the file
    // date, the orientation override. Photos without the value have no entry.
    QHash<QString, QString> pairJPEGMap() const;
    QHash<QString, QDateTime> fileDateMap() const;
    QHash<QString, qint64> orientationMap() const;

    // ---- Undo (Library_Undo.cpp) ----------------------------------------------------------
    // Steps go to the window's stack, held weakly: without one, changes are made and
    // written all the same. A step names its photos by path and finds them, when undone
    // or redone, in the Library `sheet` gives then (the tab's current one, which replaces
    // this one when files change); without `sheet`, in this Library while it lives. A
    // step whose sheet is gone does nothing and leaves the stack; photos no longer on the
    // sheet are skipped. Undo and redo go through the same writes as the change.
    using Sheet = std::function<std::shared_ptr<Library>()>;
    void setUndoStack(QUndoStack *stack, Sheet sheet = {});
    QUndoStack *undoStack() const { return m_undoStack; }
    // The positions of the photos with these paths, in the paths' order; paths not on the
    // sheet are left out. For whatever must act on photos chosen before the sheet may
    // have been replaced (a question still open when files changed).
    QList<int> positionsOf(const QStringList &paths) const;

    // One of the objects the Library is made of (its stacks, its credentials scan), held
    // weakly through the Library's own count: the part's background work keeps this, and
    // a result that locks it holds the whole sheet while the result is handled, so a
    // callback that releases the sheet never destroys it under the part.
    template<typename Part>
    std::weak_ptr<Part> weakPart(Part &part) const
    {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }

    // ---- Callbacks, set by the controller; all on the main thread -----------------------

    std::function<void()> onMetadataReady;     // the culling fields were merged into photos()
    std::function<void()> onBeforeReorder;     // before facts, changed files or finished stacks re-sort the sheet
    std::function<void()> onInfoReady;         // after that
    std::function<void()> onStackProgress;     // stackProgress() changed
    std::function<void()> onStacksReady;       // stacks() is complete and applied
    std::function<void()> onOtherFilesCounted; // otherFiles() was set
    std::function<void(int photo)> onCredentials;          // its credentials report was stored
    std::function<void(int photo)> onPhotoChanged;         // its cull values, orientation or crop changed in memory
    std::function<void(const QString &message)> onError;  // a write failed; the sentence for the user

    // Called on the writes() queue, not the main thread, after each successful write, with
    // the written file: the sidecar, or the photo itself after an embedded rewrite (and a
    // RAW's companion JPEG, which gets IPTC values too). Any thread may set it; not called
    // once the Library is gone.
    void setOnSidecarWritten(std::function<void(const QString &file)> hook);

private:
    // The written-file hook, kept apart from the Library so the write queue can call it
    // without holding the Library.
    struct SidecarHook
    {
        std::mutex lock; // guards call
        std::function<void(const QString &file)> call;
    };

    // What a write job keeps of its sheet: the Library weakly (a closed sheet's jobs still
    // write, and call nobody) and the hook.
    struct JobLink
    {
        std::weak_ptr<Library> library;
        std::shared_ptr<SidecarHook> hook;
        // On the write queue: the hook, while the Library lives.
        void written(const QString &file) const;
        // Any thread: onError with the message, later on the main thread, while the
        // Library lives.
        void failed(const QString &message) const;
    };

    // A cull record: the three values written by update().
    struct CullValues
    {
        QString path;
        XMP::Fields before;
        XMP::Fields after;
    };

    // Where the steps of this sheet go, taken when a change is made: a metadata write
    // registers its step only once its files are written, maybe after the sheet was
    // replaced.
    struct UndoTarget
    {
        QPointer<QUndoStack> stack;
        Sheet sheet;
        // Main thread. Nothing without a stack, or when the sheet is gone already.
        void push(const QString &text, std::function<void(Library &)> undo, std::function<void(Library &)> redo) const;
    };

    class UndoStep;
    struct MetadataRead;

    std::weak_ptr<Library> weakSelf() { return weak_from_this(); }

    JobLink jobLink() { return JobLink{weakSelf(), m_sidecarHook}; }
    // The changes of update() without an undo step; gives what changed, by photo.
    QList<CullValues> applyCull(const QList<int> &positions, const Change &change);
    void writeCull(const Photo &photo, const XMP::Fields &before, const XMP::Fields &after);
    // The writes of writeMetadata(); `undoable` registers the step.
    void writeIPTC(const QList<int> &positions, const ValuesFor &values, bool undoable, Failures done);
    // An undo or redo of writeMetadata(): the values, by photo path, written again into
    // the photos of the sheet that have those paths. Failures go to onError: the user
    // asked for this write too.
    void rewriteIPTC(const QHash<QString, IPTC::Changes> &values);
    // Sets each photo's crop, redraws it and queues its write.
    void applyCrops(const QList<int> &positions, const QList<std::optional<Crop>> &crops);
    // Queues an edit of a photo's orientation or crop: `rewrite` rewrites a photo file
    // that keeps its metadata inside; without it the sidecar (a new one when missing) is
    // edited by `patch`. `rewritten` runs on the main thread after a successful rewrite,
    // while the Library lives. Failures reach onError as `failure`, the photo's name,
    // ": " and the error.
    struct PictureEdit
    {
        std::function<void()> rewrite;
        std::function<QString(const QString &xmp)> patch;
        QString failure;
        std::function<void()> rewritten;
    };
    void queuePictureEdit(const Photo &photo, PictureEdit edit);
    UndoTarget undoTarget();

    void loadMetadata();
    void installFacts(QList<std::optional<PhotoInfo>> infos);

    const LibraryServices m_services;
    QStringList m_folders;
    bool m_recursive = false;
    QString m_key;

    std::optional<PersonLink> m_person;
    QHash<QString, double> m_faceSizes;
    QSet<int> m_personPhotos;
    std::optional<QString> m_title;
    QList<Photo> m_photos;
    QList<std::optional<PhotoInfo>> m_infos;

    // After the services they keep a reference to.
    LibraryOrder m_order{*this};
    LibraryStacks m_stacks{*this, m_services};
    CredentialsScan m_credentials{*this, m_services};

    std::optional<int> m_otherFiles;
    bool m_countingFiles = false;

    std::shared_ptr<MetadataRead> m_metadataRead;
    bool m_metadataReady = false;
    std::optional<bool> m_onCard;
    std::optional<bool> m_onNetwork;

    QPointer<QUndoStack> m_undoStack;
    Sheet m_sheet;
    std::shared_ptr<SidecarHook> m_sidecarHook = std::make_shared<SidecarHook>();

    // Last, so it is destroyed first: the jobs still queued when the sheet goes run to the
    // end while everything they might reach is still there.
    SerialQueue m_writes{QStringLiteral("korvelo.xmp-writes")};
};
