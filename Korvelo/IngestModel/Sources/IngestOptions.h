#pragma once

#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The saved options of the ingest: read from the user's settings when an ingest window's
// model is made and written back the moment one changes, so the next window starts with
// the last values. What a change asks of the plan (replan now, after a pause in typing,
// or nothing) each setter tells the model through followUp().
//
// Threads: main thread only.
class IngestOptions : public QObject
{
    Q_OBJECT

public:
    enum class ContactSheets { never, during, after };
    enum class TemplateSource { local, global };
    using Layout = IngestSettings::Layout;
    using Filter = IngestSettings::Filter;
    using LockFilter = IngestSettings::LockFilter;
    using SourceStructure = IngestSettings::SourceStructure;
    using CopyInto = IngestSettings::CopyInto;
    // What the plan needs after a setter ran: a replan now or 0.4 s after the last change
    // (typed texts), nothing, or the model's own reaction to the lock filter (cards read
    // again), Live Ingest (watching ends when switched off) or the clock sync (offsets
    // found afresh).
    enum class Follow { replan, replanSoon, nothing, rereadSources, liveSwitched, restartClocks };

    static inline const QString templateSourceKey = QStringLiteral("ingestTemplateSource");
    // Posted with no sender by reload(): the ingest-local template may have changed under
    // its editor.
    static inline const QString localTemplateChanged = QStringLiteral("KorveloIngestLocalTemplateChanged");

    // Reads every option from the user's settings.
    explicit IngestOptions(QObject *parent = nullptr);

    const QString &renameTemplate() const { return m_renameTemplate; }
    void setRenameTemplate(const QString &value);
    // Destination folders: absolute paths, empty when none is set.
    const QString &primary() const { return m_primary; }
    void setPrimary(const QString &value);
    const QString &backup() const { return m_backup; }
    void setBackup(const QString &value);
    SourceStructure pmStructure() const { return m_pmStructure; }
    void setPmStructure(SourceStructure value);
    CopyInto pmCopyInto() const { return m_pmCopyInto; }
    void setPmCopyInto(CopyInto value);
    const QString &pmFolderName() const { return m_pmFolderName; }
    void setPmFolderName(const QString &value);
    // Whether the folder name holds the "{iseq}" sequence; switching adds or removes it.
    bool pmUseFolderSequence() const;
    void setPmUseFolderSequence(bool on);
    bool pmPhotoDates() const { return m_pmPhotoDates; }
    void setPmPhotoDates(bool value);
    const QString &pmFolderSequence() const { return m_pmFolderSequence; }
    void setPmFolderSequence(const QString &value);
    bool pmMergeDisks() const { return m_pmMergeDisks; }
    void setPmMergeDisks(bool value);
    bool pmDiskFolderOnlyForSeveral() const { return m_pmDiskFolderOnlyForSeveral; }
    void setPmDiskFolderOnlyForSeveral(bool value);
    int pmMinRating() const { return m_pmMinRating; }
    void setPmMinRating(int value);
    LockFilter pmLockFilter() const { return m_pmLockFilter; }
    void setPmLockFilter(LockFilter value);
    bool pmRename() const { return m_pmRename; }
    void setPmRename(bool value);
    bool pmSecondary() const { return m_pmSecondary; }
    void setPmSecondary(bool value);
    ContactSheets pmContactSheets() const { return m_pmContactSheets; }
    void setPmContactSheets(ContactSheets value);
    bool pmSheetsInBackground() const { return m_pmSheetsInBackground; }
    void setPmSheetsInBackground(bool value);
    bool liveIngest() const { return m_liveIngest; }
    void setLiveIngest(bool value);
    bool pmAutoIngest() const { return m_pmAutoIngest; }
    void setPmAutoIngest(bool value);
    bool clockSync() const { return m_clockSync; }
    void setClockSync(bool value);
    bool prepareStacks() const { return m_prepareStacks; }
    void setPrepareStacks(bool value);
    bool applyTemplate() const { return m_applyTemplate; }
    void setApplyTemplate(bool value);
    TemplateSource templateSource() const { return m_templateSource; }
    void setTemplateSource(TemplateSource value);
    Layout layout() const { return m_layout; }
    void setLayout(Layout value);
    bool cardFolders() const { return m_cardFolders; }
    void setCardFolders(bool value);
    bool incremental() const { return m_incremental; }
    void setIncremental(bool value);
    bool incrementalHistory() const { return m_incrementalHistory; }
    void setIncrementalHistory(bool value);
    Filter filter() const { return m_filter; }
    void setFilter(Filter value);
    bool ejectWhenDone() const { return m_ejectWhenDone; }
    void setEjectWhenDone(bool value);
    bool projectRename() const { return m_projectRename; }
    void setProjectRename(bool value);
    const QString &projectRenameTemplate() const { return m_projectRenameTemplate; }
    void setProjectRenameTemplate(const QString &value);
    bool openCopiedWhenDone() const { return m_openCopiedWhenDone; }
    void setOpenCopiedWhenDone(bool value);

    // The folder-ingest options back from the user's settings, each through its setter.
    // Reading back stores nothing.
    void reload();
    // Writes a snapshot's settings back (keys it lacks are removed, keys outside the set
    // ignored) and reloads. False, and nothing changed, when `data` is no binary property
    // list of a dictionary.
    bool restoreSnapshot(const QByteArray &data);

    // The settings keys of the folder ingest, in the order a snapshot lists them.
    static const QStringList &pmKeys();
    static QVariantMap currentPMSettings();
    static void writePMSettings(const QVariantMap &values);
    // The folder-ingest settings as a binary property list; none when a stored value has
    // no property-list form.
    static std::optional<QByteArray> ingestSnapshotData();
    // The numbered folder sequence of older versions becomes the "{iseq}" form.
    static void migrateFolderSequence();
    // The stored template source; the first time, the local template starts as a copy of
    // the global one.
    static TemplateSource firstTemplateSource();

    static QString toString(ContactSheets when);
    static QString toString(TemplateSource source);
    static std::optional<ContactSheets> contactSheetsFromString(const QString &text);
    static std::optional<TemplateSource> templateSourceFromString(const QString &text);

signals:
    void renameTemplateChanged();
    void primaryChanged();
    void backupChanged();
    void pmStructureChanged();
    void pmCopyIntoChanged();
    void pmFolderNameChanged();
    void pmPhotoDatesChanged();
    void pmFolderSequenceChanged();
    void pmMergeDisksChanged();
    void pmDiskFolderOnlyForSeveralChanged();
    void pmMinRatingChanged();
    void pmLockFilterChanged();
    void pmRenameChanged();
    void pmSecondaryChanged();
    void pmContactSheetsChanged();
    void pmSheetsInBackgroundChanged();
    void liveIngestChanged();
    void pmAutoIngestChanged();
    void clockSyncChanged();
    void prepareStacksChanged();
    void applyTemplateChanged();
    void templateSourceChanged();
    void layoutChanged();
    void cardFoldersChanged();
    void incrementalChanged();
    void incrementalHistoryChanged();
    void filterChanged();
    void ejectWhenDoneChanged();
    void projectRenameChanged();
    void projectRenameTemplateChanged();
    void openCopiedWhenDoneChanged();
    // A setter ran, whether or not its value changed.
    void followUp(IngestOptions::Follow follow);

private:
    void load();
    template <typename T>
    void change(T &member, const T &value, void (IngestOptions::*changed)(), const QString &key, Follow follow);

    QString m_renameTemplate;
    QString m_primary;
    QString m_backup;
    SourceStructure m_pmStructure = SourceStructure::ignore;
    CopyInto m_pmCopyInto = CopyInto::direct;
    QString m_pmFolderName;
    bool m_pmPhotoDates = false;
    QString m_pmFolderSequence;
    bool m_pmMergeDisks = true;
    bool m_pmDiskFolderOnlyForSeveral = false;
    int m_pmMinRating = 0;
    LockFilter m_pmLockFilter = LockFilter::both;
    bool m_pmRename = false;
    bool m_pmSecondary = false;
    ContactSheets m_pmContactSheets = ContactSheets::after;
    bool m_pmSheetsInBackground = false;
    bool m_liveIngest = false;
    bool m_pmAutoIngest = false;
    bool m_clockSync = false;
    bool m_prepareStacks = true;
    bool m_applyTemplate = false;
    TemplateSource m_templateSource = TemplateSource::local;
    Layout m_layout = Layout::job;
    bool m_cardFolders = false;
    bool m_incremental = true;
    bool m_incrementalHistory = false;
    Filter m_filter = Filter::all;
    bool m_ejectWhenDone = false;
    bool m_projectRename = false;
    QString m_projectRenameTemplate;
    bool m_openCopiedWhenDone = true;
    bool m_reloading = false; // reload() is reading the options back
};
