// The saved options: read from the user's settings when the model is made, written back
// the moment they change, then replanned at once, after a pause in typing, or not at all.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Ingest/PMFolders.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Defaults.h"
#include "Platform/Notifications.h"

#include <QDir>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace {

// Settings keys of the options, written exactly as stored.
namespace Key {
// A string changed here cuts the option off from the value users have already saved: the next read
// finds nothing under the new key and returns the default. The ledger path and the template source
// are read through Keys rather than Key.
const QString renameTemplate = QStringLiteral("ingestTemplate");
const QString primary = QStringLiteral("ingestPrimary");
const QString backup = QStringLiteral("ingestBackup");
const QString structure = QStringLiteral("ingestPMStructure");
const QString copyInto = QStringLiteral("ingestPMCopyInto");
const QString folderName = QStringLiteral("ingestPMFolderName");
const QString photoDates = QStringLiteral("ingestPMPhotoDates");
const QString folderSequence = QStringLiteral("ingestPMFolderSeqText");
const QString mergeDisks = QStringLiteral("ingestPMMerge");
const QString diskFolderSeveral = QStringLiteral("ingestPMDiskFolderSeveral");
const QString minRating = QStringLiteral("ingestPMMinRating");
const QString lockFilter = QStringLiteral("ingestPMLock");
const QString rename = QStringLiteral("ingestPMRename");
const QString secondary = QStringLiteral("ingestPMSecondary");
const QString sheets = QStringLiteral("ingestPMSheets");
const QString sheetsBackground = QStringLiteral("ingestPMSheetsBackground");
const QString live = QStringLiteral("ingestLive");
const QString autoIngest = QStringLiteral("ingestPMAuto");
const QString clockSync = QStringLiteral("ingestClockSync");
const QString prepareStacks = QStringLiteral("ingestPrepareStacks");
const QString applyTemplate = QStringLiteral("ingestApplyTemplate");
const QString layout = QStringLiteral("ingestLayout");
const QString cardFolders = QStringLiteral("ingestCardFolders");
const QString incremental = QStringLiteral("ingestIncremental");
const QString incrementalHistory = QStringLiteral("ingestIncrementalHistory");
const QString filter = QStringLiteral("ingestFilter");
const QString eject = QStringLiteral("ingestEject");
const QString projectRename = QStringLiteral("ingestProjectRename");
const QString projectRenameTemplate = QStringLiteral("ingestProjectRenameTemplate");
const QString openWhenDone = QStringLiteral("projectOpenWhenDone");
} // namespace Key

Defaults &store()
{
    return Defaults::standard();
}

// A value of the wrong kind reads as the option's default, like a missing one.
bool flag(const QString &key, bool fallback)
{
    return store().boolValue(key).value_or(fallback);
}

QString text(const QString &key, const QString &fallback)
{
    return store().stringValue(key).value_or(fallback);
}

// A missing value reads as 0. The stored number is 64 bits wide, so it is clamped before it is
// narrowed: 5000000000 becomes 2147483647, where a bare cast would wrap to an unrelated number.
int number(const QString &key)
{
    const qint64 stored = store().integerValue(key).value_or(0);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Destination folders are kept as absolute paths in text; anything else is no folder.
QString folder(const QString &key)
{
    // A missing key gives empty text, which is not absolute, so it ends as no folder too. Cleaning
    // gives one spelling to compare by: "/Photos/In/" reads as "/Photos/In", the form setPrimary
    // and setBackup also keep.
    const QString path = text(key, QString());
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// Reads an enum option saved as text. The fallback covers two cases: no text under the key, and
// text that fromString does not recognise, such as a name this build has no value for.
template <typename E>
E saved(const QString &key, std::optional<E> (*fromString)(const QString &), E fallback)
{
    const auto stored = store().stringValue(key);
    return stored ? fromString(*stored).value_or(fallback) : fallback;
}

// changeOption picks one of these by the type of the member it stores, so an option of a new type
// needs its own overload. Each must match its reader: enums go out as the text that saved()
// parses, and an int is widened to the 64 bits that number() reads.
QVariant storedForm(bool value) { return value; }
QVariant storedForm(int value) { return qint64(value); }
QVariant storedForm(const QString &value) { return value; }
QVariant storedForm(IngestSettings::Layout value) { return IngestSettings::toString(value); }
QVariant storedForm(IngestSettings::Filter value) { return IngestSettings::toString(value); }
QVariant storedForm(IngestSettings::LockFilter value) { return IngestSettings::toString(value); }
QVariant storedForm(PMFolders::SourceStructure value) { return PMFolders::toString(value); }
QVariant storedForm(PMFolders::CopyInto value) { return PMFolders::toString(value); }
QVariant storedForm(IngestModel::ContactSheets value) { return IngestModel::toString(value); }
QVariant storedForm(IngestModel::TemplateSource value) { return IngestModel::toString(value); }

// A folder that is not set removes its key.
void storeFolder(const QString &key, const QString &path)
{
    store().setValue(key, path.isEmpty() ? QVariant() : QVariant(path));
}

} // namespace

// ---- Reading --------------------------------------------------------------------------

void IngestModel::loadOptions()
{
    // Members are set directly, with no signal, no write and no replan, unlike in
    // reloadPMSettings, which goes through the setters. A default given here is repeated there for
    // the options both read, so the two must be changed together.
    m_template = text(Key::renameTemplate, QStringLiteral("{original}"));
    m_primary = folder(Key::primary);
    m_backup = folder(Key::backup);
    m_pmStructure = saved(Key::structure, &PMFolders::structureFromString, SourceStructure::ignore);
    m_pmCopyInto = saved(Key::copyInto, &PMFolders::copyIntoFromString, CopyInto::direct);
    // Comes before the folder name and the folder sequence are read, here and in reloadPMSettings,
    // so that both reads see the settings as the migration leaves them.
    migrateFolderSequence();
    m_pmFolderName = text(Key::folderName, QString());
    m_pmPhotoDates = flag(Key::photoDates, false);
    // Held as text and not as a number, so that the leading zero of "01" survives being saved and
    // read.
    m_pmFolderSequence = text(Key::folderSequence, QStringLiteral("01"));
    m_pmMergeDisks = flag(Key::mergeDisks, true);
    m_pmDiskFolderOnlyForSeveral = flag(Key::diskFolderSeveral, false);
    m_pmMinRating = number(Key::minRating);
    m_pmLockFilter = saved(Key::lockFilter, &IngestSettings::lockFilterFromString, LockFilter::both);
    m_pmRename = flag(Key::rename, false);
    // Needs m_backup to be read already. With no saved choice, the second copy is on exactly when
    // a backup folder is set: "/Volumes/B" gives true and no folder gives false. A saved choice
    // wins over both.
    m_pmSecondary = flag(Key::secondary, !m_backup.isEmpty());
    m_pmContactSheets = saved(Key::sheets, &IngestModel::contactSheetsFromString, ContactSheets::after);
    m_pmSheetsInBackground = flag(Key::sheetsBackground, false);
    m_liveIngest = flag(Key::live, false);
    m_pmAutoIngest = flag(Key::autoIngest, false);
    m_clockSync = flag(Key::clockSync, false);
    // The object behind m_clockWanted holds its own copy of the switch, so whatever changes
    // m_clockSync must set this as well, as setClockSync does.
    m_clockWanted->on = m_clockSync;
    m_prepareStacks = flag(Key::prepareStacks, true);
    m_applyTemplate = flag(Key::applyTemplate, false);
    m_templateSource = firstTemplateSource();
    m_layout = saved(Key::layout, &IngestSettings::layoutFromString, Layout::job);
    m_cardFolders = flag(Key::cardFolders, false);
    m_incremental = flag(Key::incremental, true);
    m_incrementalHistory = flag(Key::incrementalHistory, false);
    m_filter = saved(Key::filter, &IngestSettings::filterFromString, Filter::all);
    m_ejectWhenDone = flag(Key::eject, false);
    m_project = ProjectStore::current();
    m_projectRename = flag(Key::projectRename, false);
    m_projectRenameTemplate = text(Key::projectRenameTemplate, QStringLiteral("{job_}_{original}"));
    m_openCopiedWhenDone = flag(Key::openWhenDone, true);
    // Empty text counts as no path, so the default place is used for it too. The ledger is shared
    // because refreshInfo hands it to a background thread, which may still be reading it after
    // this model is gone.
    const auto ledger = store().stringValue(Keys::ledger);
    m_ledger = std::make_shared<IngestLedger>(ledger && !ledger->isEmpty() ? *ledger : IngestLedger::defaultURL());
}

// Reading back stores nothing: a key left absent stays absent (a restored snapshot keeps
// its gaps), and a value of the wrong type stays as the user left it until they change
// the option.
void IngestModel::reloadPMSettings()
{
    // While this is set, changeOption, setPrimary and setBackup skip their writes but still signal
    // and replan as usual. The rollback restores the earlier value however the function is left.
    // Live ingest, clock sync, layout, card folders, the project's rename and opening when done
    // are not read again here.
    const QScopedValueRollback reloading(m_reloading, true);
    migrateFolderSequence();
    setPmStructure(saved(Key::structure, &PMFolders::structureFromString, SourceStructure::ignore));
    setPmCopyInto(saved(Key::copyInto, &PMFolders::copyIntoFromString, CopyInto::direct));
    setPmFolderName(text(Key::folderName, QString()));
    setPmPhotoDates(flag(Key::photoDates, false));
    setPmFolderSequence(text(Key::folderSequence, QStringLiteral("01")));
    setPmMergeDisks(flag(Key::mergeDisks, true));
    setPmDiskFolderOnlyForSeveral(flag(Key::diskFolderSeveral, false));
    setPmMinRating(number(Key::minRating));
    setPmLockFilter(saved(Key::lockFilter, &IngestSettings::lockFilterFromString, LockFilter::both));
    setPmRename(flag(Key::rename, false));
    setPrimary(folder(Key::primary));
    // Must come before the secondary switch below, whose default is taken from m_backup. In the
    // other order a restored snapshot with a backup folder but no saved switch would be judged by
    // the folder in use before it.
    setBackup(folder(Key::backup));
    setPmSecondary(flag(Key::secondary, !m_backup.isEmpty()));
    setPmContactSheets(saved(Key::sheets, &IngestModel::contactSheetsFromString, ContactSheets::after));
    setPmSheetsInBackground(flag(Key::sheetsBackground, false));
    setPmAutoIngest(flag(Key::autoIngest, false));
    setRenameTemplate(text(Key::renameTemplate, QStringLiteral("{original}")));
    setFilter(saved(Key::filter, &IngestSettings::filterFromString, Filter::all));
    setIncremental(flag(Key::incremental, true));
    setIncrementalHistory(flag(Key::incrementalHistory, false));
    setEjectWhenDone(flag(Key::eject, false));
    setApplyTemplate(flag(Key::applyTemplate, false));
    setTemplateSource(saved(Keys::templateSource, &IngestModel::templateSourceFromString, TemplateSource::local));
    // Posted on each reload, whether or not the template differs: the setters here cover which
    // template is used and whether it applies, not the values inside it.
    Notifications::center().post(localTemplateChanged);
    setPrepareStacks(flag(Key::prepareStacks, true));
}

// ---- Changing ---------------------------------------------------------------------------

template <typename T>
void IngestModel::changeOption(T &member, const T &value, void (IngestModel::*changed)(), const QString &key,
                               After after)
{
    // The result of assign is not looked at, so the write and the follow-up happen even when the
    // value is the one already held. That matters for an option still on its default with no key:
    // choosing that same value stores it, and a later change of the default no longer affects it.
    assign(member, value, changed);
    if (!m_reloading)
        store().setValue(key, storedForm(member));
    follow(after);
}

// After::nothing matches neither branch. It suits options the plan does not depend on, and also
// setters such as setPmLockFilter and setClockSync, which have more to do before they call replan
// themselves.
void IngestModel::follow(After after)
{
    if (after == After::replan)
        replan();
    else if (after == After::replanSoon)
        replanSoon();
}

void IngestModel::setRenameTemplate(const QString &value)
{
    changeOption(m_template, value, &IngestModel::renameTemplateChanged, Key::renameTemplate, After::replan);
}

void IngestModel::setPrimary(const QString &path)
{
    // Does not use changeOption, because an empty folder has to remove its key, while storedForm
    // would write an empty string. The path is cleaned in the same way as folder() cleans it, so a
    // reload of the same folder brings the same text.
    assign(m_primary, path.isEmpty() ? QString() : QDir::cleanPath(path), &IngestModel::primaryChanged);
    if (!m_reloading)
        storeFolder(Key::primary, m_primary);
    replan();
}

void IngestModel::setBackup(const QString &path)
{
    // Leaves m_pmSecondary alone: the backup folder decides that switch only when options are read
    // and no choice is stored for it.
    assign(m_backup, path.isEmpty() ? QString() : QDir::cleanPath(path), &IngestModel::backupChanged);
    if (!m_reloading)
        storeFolder(Key::backup, m_backup);
    replan();
}

void IngestModel::setPmStructure(SourceStructure value)
{
    changeOption(m_pmStructure, value, &IngestModel::pmStructureChanged, Key::structure, After::replan);
}

void IngestModel::setPmCopyInto(CopyInto value)
{
    changeOption(m_pmCopyInto, value, &IngestModel::pmCopyIntoChanged, Key::copyInto, After::replan);
}

void IngestModel::setPmFolderName(const QString &value)
{
    // Replans only after a pause, so until then the plan can still show the folders of the
    // previous name. Code that needs the plan to match the name can't rely on it straight after
    // this call.
    changeOption(m_pmFolderName, value, &IngestModel::pmFolderNameChanged, Key::folderName, After::replanSoon);
}

// The switch has no member or key of its own. It is worked out from the folder name, so typing or
// deleting the sequence in the name turns it on or off as well.
bool IngestModel::pmUseFolderSequence() const
{
    return PMFolders::hasSequence(m_pmFolderName);
}

void IngestModel::setPmUseFolderSequence(bool on)
{
    // Without this check, switching on twice would append the token twice, turning "Wedding{iseq}"
    // into "Wedding{iseq}{iseq}".
    if (on == pmUseFolderSequence())
        return;
    // Switching on puts the token at the end, so "Wedding_" becomes "Wedding_{iseq}". Going
    // through setPmFolderName saves the name, signals it and plans again, with nothing more to do
    // here.
    setPmFolderName(on ? m_pmFolderName + QStringLiteral("{iseq}") : PMFolders::removingSequence(m_pmFolderName));
}

void IngestModel::setPmPhotoDates(bool value)
{
    changeOption(m_pmPhotoDates, value, &IngestModel::pmPhotoDatesChanged, Key::photoDates, After::replan);
}

void IngestModel::setPmFolderSequence(const QString &value)
{
    changeOption(m_pmFolderSequence, value, &IngestModel::pmFolderSequenceChanged, Key::folderSequence, After::replan);
}

void IngestModel::setPmMergeDisks(bool value)
{
    changeOption(m_pmMergeDisks, value, &IngestModel::pmMergeDisksChanged, Key::mergeDisks, After::replan);
}

void IngestModel::setPmDiskFolderOnlyForSeveral(bool value)
{
    changeOption(m_pmDiskFolderOnlyForSeveral, value, &IngestModel::pmDiskFolderOnlyForSeveralChanged,
                 Key::diskFolderSeveral, After::replan);
}

void IngestModel::setPmMinRating(int value)
{
    changeOption(m_pmMinRating, value, &IngestModel::pmMinRatingChanged, Key::minRating, After::replan);
}

void IngestModel::setPmLockFilter(LockFilter value)
{
    // The replan is held back to the end of this function, so that it comes after the rescans have
    // been asked for.
    changeOption(m_pmLockFilter, value, &IngestModel::pmLockFilterChanged, Key::lockFilter, After::nothing);
    // Asks for the filter in force instead of using the value just set, since the two need not be
    // the same. Sources are compared with this one.
    const LockFilter applies = lockFilterNow();
    // Goes through a copy, so the loop stays valid if a rescan changes m_sources. A source is read
    // again only if it has files, has no progress under way and was read for another filter; one
    // already read for the filter in force keeps its files.
    for (const IngestSource &source : Sources(m_sources))
        if (source.files && !source.progress && source.readFor != applies)
            rescan(source);
    replan();
}

void IngestModel::setPmRename(bool value)
{
    changeOption(m_pmRename, value, &IngestModel::pmRenameChanged, Key::rename, After::replan);
}

void IngestModel::setPmSecondary(bool value)
{
    changeOption(m_pmSecondary, value, &IngestModel::pmSecondaryChanged, Key::secondary, After::replan);
}

void IngestModel::setPmContactSheets(ContactSheets value)
{
    changeOption(m_pmContactSheets, value, &IngestModel::pmContactSheetsChanged, Key::sheets, After::nothing);
}

void IngestModel::setPmSheetsInBackground(bool value)
{
    changeOption(m_pmSheetsInBackground, value, &IngestModel::pmSheetsInBackgroundChanged, Key::sheetsBackground,
                 After::nothing);
}

void IngestModel::setLiveIngest(bool value)
{
    changeOption(m_liveIngest, value, &IngestModel::liveIngestChanged, Key::live, After::nothing);
    // Switching on starts nothing now: watching begins when the window's next ingest ends.
    if (!value)
        stopLive();
}

// Does not look at m_liveIngest: the saved switch keeps its value while live ingest is
// unavailable, and counts again once the sources are folders outside project mode.
bool IngestModel::liveAvailable() const
{
    return !projectMode() && m_pmSourceKind == SourceKind::folders;
}

void IngestModel::setPmAutoIngest(bool value)
{
    changeOption(m_pmAutoIngest, value, &IngestModel::pmAutoIngestChanged, Key::autoIngest, After::nothing);
}

void IngestModel::setClockSync(bool value)
{
    changeOption(m_clockSync, value, &IngestModel::clockSyncChanged, Key::clockSync, After::nothing);
    // Set before findClocks is called, so that the search starts with the new value in the shared
    // object.
    m_clockWanted->on = value;
    // Offsets found or set earlier are dropped in both directions. When switching off, they would
    // otherwise go on shifting times in the plan; when switching on, the search starts from none.
    // The replan comes last, so it can't be made with the old ones.
    assign(m_clockOffsets, ClockOffsets(), &IngestModel::clockOffsetsChanged);
    findClocks(false);
    replan();
}

void IngestModel::setPrepareStacks(bool value)
{
    changeOption(m_prepareStacks, value, &IngestModel::prepareStacksChanged, Key::prepareStacks, After::nothing);
}

void IngestModel::setApplyTemplate(bool value)
{
    changeOption(m_applyTemplate, value, &IngestModel::applyTemplateChanged, Key::applyTemplate, After::nothing);
}

void IngestModel::setTemplateSource(TemplateSource value)
{
    changeOption(m_templateSource, value, &IngestModel::templateSourceChanged, Keys::templateSource, After::nothing);
}

void IngestModel::setLayout(Layout value)
{
    changeOption(m_layout, value, &IngestModel::layoutChanged, Key::layout, After::replan);
}

void IngestModel::setCardFolders(bool value)
{
    changeOption(m_cardFolders, value, &IngestModel::cardFoldersChanged, Key::cardFolders, After::replan);
}

void IngestModel::setIncremental(bool value)
{
    changeOption(m_incremental, value, &IngestModel::incrementalChanged, Key::incremental, After::replan);
}

void IngestModel::setIncrementalHistory(bool value)
{
    changeOption(m_incrementalHistory, value, &IngestModel::incrementalHistoryChanged, Key::incrementalHistory,
                 After::replan);
}

void IngestModel::setFilter(Filter value)
{
    changeOption(m_filter, value, &IngestModel::filterChanged, Key::filter, After::replan);
}

void IngestModel::setEjectWhenDone(bool value)
{
    changeOption(m_ejectWhenDone, value, &IngestModel::ejectWhenDoneChanged, Key::eject, After::nothing);
}

void IngestModel::setProjectRename(bool value)
{
    changeOption(m_projectRename, value, &IngestModel::projectRenameChanged, Key::projectRename, After::replan);
}

void IngestModel::setProjectRenameTemplate(const QString &value)
{
    changeOption(m_projectRenameTemplate, value, &IngestModel::projectRenameTemplateChanged,
                 Key::projectRenameTemplate, After::replanSoon);
}

void IngestModel::setOpenCopiedWhenDone(bool value)
{
    changeOption(m_openCopiedWhenDone, value, &IngestModel::openCopiedWhenDoneChanged, Key::openWhenDone,
                 After::nothing);
}

// ---- Choices of this ingest, not saved ----------------------------------------------

void IngestModel::setJob(const QString &value)
{
    assign(m_job, value, &IngestModel::jobChanged);
    replan();
}

void IngestModel::setClassic(bool value)
{
    // Turns projectMode() off without letting go of m_project, so switching classic off again
    // returns to the same project.
    assign(m_classic, value, &IngestModel::classicChanged);
    replan();
}

void IngestModel::setCopyAll(bool value)
{
    assign(m_copyAll, value, &IngestModel::copyAllChanged);
    replan();
}

void IngestModel::setPmSourceKind(SourceKind value)
{
    assign(m_pmSourceKind, value, &IngestModel::pmSourceKindChanged);
    replan();
}

void IngestModel::setClockOffsets(const ClockOffsets &value)
{
    assign(m_clockOffsets, value, &IngestModel::clockOffsetsChanged);
    replan();
}

void IngestModel::setOffDateChoices(const OffDateChoices &value)
{
    assign(m_offDateChoices, value, &IngestModel::offDateChoicesChanged);
    replan();
}

void IngestModel::setBatchNotes(const TextMap &value)
{
    // Waits for a pause like the folder name, so a note being typed does not cause a plan for each
    // letter.
    assign(m_batchNotes, value, &IngestModel::batchNotesChanged);
    replanSoon();
}

void IngestModel::setBatchTarget(const TextMap &value)
{
    assign(m_batchTarget, value, &IngestModel::batchTargetChanged);
    replan();
}

void IngestModel::setLeftOutFolders(const QSet<QString> &value)
{
    // Replans only if the set really changed, unlike the setters around it, which replan on each
    // call.
    if (assign(m_leftOutFolders, value, &IngestModel::leftOutFoldersChanged))
        replan();
}

// ---- Between two ingests ------------------------------------------------------------

void IngestModel::reset()
{
    assign(m_finished, false, &IngestModel::finishedChanged);
    assign(m_logURL, QString(), &IngestModel::logURLChanged);
    setCopyAll(false);
    m_shownRun.reset();
    // Has to be worked out before the list is filtered, because the sources with chosen files are
    // the very ones dropped below.
    const bool hadChosenFiles = std::any_of(m_sources.cbegin(), m_sources.cend(), [](const auto &s) { return s.only; });
    // Only the url and the volume flag of these copies are used again. Passing them through
    // addSource leaves behind the files, facts and progress of the last ingest, so a kept source
    // starts afresh. Ejected sources and those limited to chosen files do not come back.
    Sources kept;
    for (const IngestSource &source : m_sources)
        if (!source.ejected && !source.only)
            kept.append(source);
    m_sources.clear();
    emit sourcesChanged();
    // With the chosen files gone, the window goes back to cards. In project mode the kind is left
    // as it is, and so are folders the user had added whole.
    if (hadChosenFiles && !projectMode())
        setPmSourceKind(SourceKind::cards);
    // These setters plan again, so they are called while the source list is empty, and before the
    // kept sources return. Choices made for the last ingest can't then be applied to the new one.
    setBatchNotes({});
    setOffDateChoices({});
    setLeftOutFolders({});
    setBatchTarget({});
    for (const IngestSource &source : kept)
        addSource(source.url, source.isVolume, std::nullopt);
    // Follows the return of the kept sources, so the volumes are refreshed against the full list.
    // The last replan is needed because the setters above asked for theirs while the list was
    // still empty.
    refreshVolumes();
    replan();
}

void IngestModel::setRunState(bool running, bool finished)
{
    // The two signals go out one after the other. When a run ends, going from running to finished,
    // a listener on runningChanged sees neither set, and finished turns true only with the second
    // signal. Code that needs both should act on finishedChanged.
    assign(m_running, running, &IngestModel::runningChanged);
    assign(m_finished, finished, &IngestModel::finishedChanged);
}
