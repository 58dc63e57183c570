// The saved options: read from the user's settings when the model is made, written back
// the moment they change, then replanned at once, after a pause in typing, or not at all.
#include "Korvelo/IngestModel/Sources/IngestOptions.h"

#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "KorveloCore/Ingest/Settings/PMFolders.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Support/PropertyList.h"
#include "KorveloCore/Support/RawValues.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QDir>
#include <QJsonDocument>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace {

// Settings keys of the options, written exactly as stored.
namespace Key {
// pmKeys() and migrateFolderSequence() spell some of these keys again as literals, so a key
// changed here must be changed there too, or snapshots and the migration would miss the option.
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
// This key, like those of clock sync, layout, card folders, project rename and its template, and
// opening when done, is not in pmKeys(): a snapshot neither carries nor alters it.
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

// Only a missing value or one that is not text gives way to the fallback. A stored empty text is
// returned as it is, so a template the user emptied stays empty.
QString text(const QString &key, const QString &fallback)
{
    return store().stringValue(key).value_or(fallback);
}

// A missing value reads as 0. The stored 64-bit number is clamped before the cast, so 3000000000
// reads as 2147483647 instead of wrapping to a negative number.
int number(const QString &key)
{
    const qint64 stored = store().integerValue(key).value_or(0);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Destination folders are kept as absolute paths in text; anything else is no folder.
QString folder(const QString &key)
{
    const QString path = text(key, QString());
    // "/Volumes/A/../B/" reads as "/Volumes/B", while the relative "Photos/In" reads as no folder.
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// Enumerations are stored as text. The fallback covers both a missing key and a text that
// `fromString` does not know, and the unknown text is left in the settings.
template <typename E>
E saved(const QString &key, std::optional<E> (*fromString)(const QString &), E fallback)
{
    const auto stored = store().stringValue(key);
    return stored ? fromString(*stored).value_or(fallback) : fallback;
}

// change() picks one of these overloads by the member's type, so an option of a new type needs its
// own. Each enumeration must be written in the text that its fromString function reads back in
// saved().
QVariant storedForm(bool value) { return value; }
// Widened to 64 bits, the width number() reads.
QVariant storedForm(int value) { return qint64(value); }
QVariant storedForm(const QString &value) { return value; }
QVariant storedForm(IngestSettings::Layout value) { return IngestSettings::toString(value); }
QVariant storedForm(IngestSettings::Filter value) { return IngestSettings::toString(value); }
QVariant storedForm(IngestSettings::LockFilter value) { return IngestSettings::toString(value); }
QVariant storedForm(PMFolders::SourceStructure value) { return PMFolders::toString(value); }
QVariant storedForm(PMFolders::CopyInto value) { return PMFolders::toString(value); }
QVariant storedForm(IngestOptions::ContactSheets value) { return IngestOptions::toString(value); }
QVariant storedForm(IngestOptions::TemplateSource value) { return IngestOptions::toString(value); }

// A folder that is not set removes its key.
void storeFolder(const QString &key, const QString &path)
{
    store().setValue(key, path.isEmpty() ? QVariant() : QVariant(path));
}

// These texts are what the settings hold, not just labels. Rewording one makes values already
// saved unknown, and they then read as ContactSheets::after.
constexpr RawValues<IngestOptions::ContactSheets, 3> contactSheetTexts({{
    {IngestOptions::ContactSheets::never, u"Never open Contact Sheets"},
    {IngestOptions::ContactSheets::during, u"Open Contact Sheets during Ingest"},
    {IngestOptions::ContactSheets::after, u"Open Contact Sheets after Ingest"},
}});

// Stored texts as well: a reworded one would no longer be recognised, and both readers of the key
// would take it as the local template.
constexpr RawValues<IngestOptions::TemplateSource, 2> templateSourceTexts({{
    {IngestOptions::TemplateSource::local, u"Use Local Template"},
    {IngestOptions::TemplateSource::global, u"Use Global Template"},
}});

// True only when the key holds data that parses as a JSON object and MetadataTemplate accepts that
// object. Missing data leaves a null document, which is no object, so it counts as unreadable too.
bool readableTemplate(const QString &key)
{
    const auto data = Defaults::standard().dataValue(key);
    const QJsonDocument document = data ? QJsonDocument::fromJson(*data) : QJsonDocument();
    return document.isObject() && MetadataTemplate::fromJson(document.object()).has_value();
}

} // namespace

// ---- Reading --------------------------------------------------------------------------

IngestOptions::IngestOptions(QObject *parent)
    : QObject(parent)
{
    load();
}

// Fills the members directly, so no change signal and no followUp() goes out. It can still write
// to the settings, through migrateFolderSequence() and firstTemplateSource().
void IngestOptions::load()
{
    m_renameTemplate = text(Key::renameTemplate, QStringLiteral("{original}"));
    m_primary = folder(Key::primary);
    m_backup = folder(Key::backup);
    m_pmStructure = saved(Key::structure, &PMFolders::structureFromString, SourceStructure::ignore);
    m_pmCopyInto = saved(Key::copyInto, &PMFolders::copyIntoFromString, CopyInto::direct);
    // Has to run before the folder name and the sequence are read, as it may rewrite both. With
    // the old switch on, the old number 7 and the name "Job", the next lines read "Job{iseq}" and
    // "07".
    migrateFolderSequence();
    m_pmFolderName = text(Key::folderName, QString());
    m_pmPhotoDates = flag(Key::photoDates, false);
    m_pmFolderSequence = text(Key::folderSequence, QStringLiteral("01"));
    m_pmMergeDisks = flag(Key::mergeDisks, true);
    m_pmDiskFolderOnlyForSeveral = flag(Key::diskFolderSeveral, false);
    m_pmMinRating = number(Key::minRating);
    m_pmLockFilter = saved(Key::lockFilter, &IngestSettings::lockFilterFromString, LockFilter::both);
    m_pmRename = flag(Key::rename, false);
    // The default depends on m_backup, which must be read first: with no stored value the
    // secondary copy is on exactly when a backup folder is set.
    m_pmSecondary = flag(Key::secondary, !m_backup.isEmpty());
    m_pmContactSheets = saved(Key::sheets, &IngestOptions::contactSheetsFromString, ContactSheets::after);
    m_pmSheetsInBackground = flag(Key::sheetsBackground, false);
    m_liveIngest = flag(Key::live, false);
    m_pmAutoIngest = flag(Key::autoIngest, false);
    m_clockSync = flag(Key::clockSync, false);
    m_prepareStacks = flag(Key::prepareStacks, true);
    m_applyTemplate = flag(Key::applyTemplate, false);
    // Unlike the plain reads around it, this may fill the local template and store the source on
    // the first run.
    m_templateSource = firstTemplateSource();
    m_layout = saved(Key::layout, &IngestSettings::layoutFromString, Layout::job);
    m_cardFolders = flag(Key::cardFolders, false);
    m_incremental = flag(Key::incremental, true);
    m_incrementalHistory = flag(Key::incrementalHistory, false);
    m_filter = saved(Key::filter, &IngestSettings::filterFromString, Filter::all);
    m_ejectWhenDone = flag(Key::eject, false);
    m_projectRename = flag(Key::projectRename, false);
    m_projectRenameTemplate = text(Key::projectRenameTemplate, QStringLiteral("{job_}_{original}"));
    m_openCopiedWhenDone = flag(Key::openWhenDone, true);
}

// Reading back stores nothing: a key left absent stays absent (a restored snapshot keeps
// its gaps), and a value of the wrong type stays as the user left it until they change
// the option.
void IngestOptions::reload()
{
    // While this is set the setters skip their write to the settings; otherwise the defaults read
    // for absent keys would be stored as if chosen. The flag returns to its old value when the
    // function ends. Options outside pmKeys(), such as the layout and Live Ingest, are not read
    // back here.
    const QScopedValueRollback reloading(m_reloading, true);
    // Comes before the folder name and sequence are read, as in load(). It writes to the settings
    // itself, so m_reloading does not hold it back.
    migrateFolderSequence();
    // From here on each setter emits followUp() even when its value is unchanged, so a single
    // reload sends a whole run of them to the model.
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
    setBackup(folder(Key::backup));
    // Follows setBackup() because the default is taken from the new backup folder, not the one
    // held before the reload.
    setPmSecondary(flag(Key::secondary, !m_backup.isEmpty()));
    setPmContactSheets(saved(Key::sheets, &IngestOptions::contactSheetsFromString, ContactSheets::after));
    setPmSheetsInBackground(flag(Key::sheetsBackground, false));
    setPmAutoIngest(flag(Key::autoIngest, false));
    setRenameTemplate(text(Key::renameTemplate, QStringLiteral("{original}")));
    setFilter(saved(Key::filter, &IngestSettings::filterFromString, Filter::all));
    setIncremental(flag(Key::incremental, true));
    setIncrementalHistory(flag(Key::incrementalHistory, false));
    setEjectWhenDone(flag(Key::eject, false));
    setApplyTemplate(flag(Key::applyTemplate, false));
    // Read with saved(), not firstTemplateSource(), so a reload neither copies the global template
    // nor stores a source. A missing source simply reads as local.
    setTemplateSource(saved(templateSourceKey, &IngestOptions::templateSourceFromString, TemplateSource::local));
    // This object keeps no copy of the local template and cannot tell whether it changed, so the
    // notification goes out on every reload.
    Notifications::center().post(localTemplateChanged);
    setPrepareStacks(flag(Key::prepareStacks, true));
}

// ---- Changing ---------------------------------------------------------------------------

template <typename T>
void IngestOptions::change(T &member, const T &value, void (IngestOptions::*changed)(), const QString &key,
                           Follow follow)
{
    // The member is assigned first because the stored form below is made from the member, not from
    // `value`.
    ChangeSignal::assign(*this, member, value, changed);
    // Outside a reload the value is stored on every call, even an equal one. Setting an option to
    // the default it already shows therefore still creates a key that was absent.
    if (!m_reloading)
        store().setValue(key, storedForm(member));
    // Emitted last, so a directly connected receiver finds the getter and the settings in
    // agreement. It is sent during a reload too.
    emit followUp(follow);
}

void IngestOptions::setRenameTemplate(const QString &value)
{
    change(m_renameTemplate, value, &IngestOptions::renameTemplateChanged, Key::renameTemplate, Follow::replan);
}

void IngestOptions::setPrimary(const QString &path)
{
    // Cleaning makes different spellings of one folder equal: with "/Volumes/A" set, "/Volumes/A/"
    // changes nothing and sends no primaryChanged(). The path should be absolute, since folder()
    // reads a relative one back as none.
    const QString cleaned = path.isEmpty() ? QString() : QDir::cleanPath(path);
    if (m_primary != cleaned) {
        m_primary = cleaned;
        emit primaryChanged();
    }
    // Stored through storeFolder() rather than change(), because an empty path has to remove the
    // key instead of saving an empty text.
    if (!m_reloading)
        storeFolder(Key::primary, m_primary);
    emit followUp(Follow::replan);
}

// Leaves the secondary copy option alone. The backup folder decides that option only when load()
// or reload() finds no stored value for it.
void IngestOptions::setBackup(const QString &path)
{
    const QString cleaned = path.isEmpty() ? QString() : QDir::cleanPath(path);
    if (m_backup != cleaned) {
        m_backup = cleaned;
        emit backupChanged();
    }
    if (!m_reloading)
        storeFolder(Key::backup, m_backup);
    emit followUp(Follow::replan);
}

void IngestOptions::setPmStructure(SourceStructure value)
{
    change(m_pmStructure, value, &IngestOptions::pmStructureChanged, Key::structure, Follow::replan);
}

void IngestOptions::setPmCopyInto(CopyInto value)
{
    change(m_pmCopyInto, value, &IngestOptions::pmCopyIntoChanged, Key::copyInto, Follow::replan);
}

void IngestOptions::setPmFolderName(const QString &value)
{
    // The name is typed, so the replan waits for a pause. setPmUseFolderSequence() also ends here
    // and gets the same delay.
    change(m_pmFolderName, value, &IngestOptions::pmFolderNameChanged, Key::folderName, Follow::replanSoon);
}

// Worked out from the folder name on each call, with no member or settings key of its own. A
// change shows only through pmFolderNameChanged().
bool IngestOptions::pmUseFolderSequence() const
{
    return PMFolders::hasSequence(m_pmFolderName);
}

void IngestOptions::setPmUseFolderSequence(bool on)
{
    // Without this check, switching on twice would append a second "{iseq}". Returning here also
    // means that no followUp() is sent, unlike the other setters when their value is unchanged.
    if (on == pmUseFolderSequence())
        return;
    // Switching on turns "Job" into "Job{iseq}", always at the end of the name. Going through
    // setPmFolderName() stores the name and asks for the replan.
    setPmFolderName(on ? m_pmFolderName + QStringLiteral("{iseq}") : PMFolders::removingSequence(m_pmFolderName));
}

void IngestOptions::setPmPhotoDates(bool value)
{
    change(m_pmPhotoDates, value, &IngestOptions::pmPhotoDatesChanged, Key::photoDates, Follow::replan);
}

void IngestOptions::setPmFolderSequence(const QString &value)
{
    // Kept as text rather than a number, so leading zeros such as in "01" survive.
    change(m_pmFolderSequence, value, &IngestOptions::pmFolderSequenceChanged, Key::folderSequence, Follow::replan);
}

void IngestOptions::setPmMergeDisks(bool value)
{
    change(m_pmMergeDisks, value, &IngestOptions::pmMergeDisksChanged, Key::mergeDisks, Follow::replan);
}

void IngestOptions::setPmDiskFolderOnlyForSeveral(bool value)
{
    change(m_pmDiskFolderOnlyForSeveral, value, &IngestOptions::pmDiskFolderOnlyForSeveralChanged,
           Key::diskFolderSeveral, Follow::replan);
}

void IngestOptions::setPmMinRating(int value)
{
    change(m_pmMinRating, value, &IngestOptions::pmMinRatingChanged, Key::minRating, Follow::replan);
}

void IngestOptions::setPmLockFilter(LockFilter value)
{
    // Asked for on every call, so a reload or a restored snapshot has the cards read again even
    // when the filter stays the same.
    change(m_pmLockFilter, value, &IngestOptions::pmLockFilterChanged, Key::lockFilter, Follow::rereadSources);
}

void IngestOptions::setPmRename(bool value)
{
    change(m_pmRename, value, &IngestOptions::pmRenameChanged, Key::rename, Follow::replan);
}

void IngestOptions::setPmSecondary(bool value)
{
    change(m_pmSecondary, value, &IngestOptions::pmSecondaryChanged, Key::secondary, Follow::replan);
}

void IngestOptions::setPmContactSheets(ContactSheets value)
{
    // Follow::nothing is still emitted as a followUp(); it tells the model that the plan stands as
    // it is.
    change(m_pmContactSheets, value, &IngestOptions::pmContactSheetsChanged, Key::sheets, Follow::nothing);
}

void IngestOptions::setPmSheetsInBackground(bool value)
{
    change(m_pmSheetsInBackground, value, &IngestOptions::pmSheetsInBackgroundChanged, Key::sheetsBackground,
           Follow::nothing);
}

void IngestOptions::setLiveIngest(bool value)
{
    change(m_liveIngest, value, &IngestOptions::liveIngestChanged, Key::live, Follow::liveSwitched);
}

void IngestOptions::setPmAutoIngest(bool value)
{
    change(m_pmAutoIngest, value, &IngestOptions::pmAutoIngestChanged, Key::autoIngest, Follow::nothing);
}

void IngestOptions::setClockSync(bool value)
{
    change(m_clockSync, value, &IngestOptions::clockSyncChanged, Key::clockSync, Follow::restartClocks);
}

void IngestOptions::setPrepareStacks(bool value)
{
    change(m_prepareStacks, value, &IngestOptions::prepareStacksChanged, Key::prepareStacks, Follow::nothing);
}

void IngestOptions::setApplyTemplate(bool value)
{
    change(m_applyTemplate, value, &IngestOptions::applyTemplateChanged, Key::applyTemplate, Follow::nothing);
}

void IngestOptions::setTemplateSource(TemplateSource value)
{
    // Uses the class's public key, which firstTemplateSource(), reload() and pmKeys() share or
    // spell out, so all of them must keep to the same text.
    change(m_templateSource, value, &IngestOptions::templateSourceChanged, templateSourceKey, Follow::nothing);
}

void IngestOptions::setLayout(Layout value)
{
    change(m_layout, value, &IngestOptions::layoutChanged, Key::layout, Follow::replan);
}

void IngestOptions::setCardFolders(bool value)
{
    change(m_cardFolders, value, &IngestOptions::cardFoldersChanged, Key::cardFolders, Follow::replan);
}

void IngestOptions::setIncremental(bool value)
{
    change(m_incremental, value, &IngestOptions::incrementalChanged, Key::incremental, Follow::replan);
}

void IngestOptions::setIncrementalHistory(bool value)
{
    change(m_incrementalHistory, value, &IngestOptions::incrementalHistoryChanged, Key::incrementalHistory,
           Follow::replan);
}

void IngestOptions::setFilter(Filter value)
{
    change(m_filter, value, &IngestOptions::filterChanged, Key::filter, Follow::replan);
}

void IngestOptions::setEjectWhenDone(bool value)
{
    change(m_ejectWhenDone, value, &IngestOptions::ejectWhenDoneChanged, Key::eject, Follow::nothing);
}

void IngestOptions::setProjectRename(bool value)
{
    change(m_projectRename, value, &IngestOptions::projectRenameChanged, Key::projectRename, Follow::replan);
}

void IngestOptions::setProjectRenameTemplate(const QString &value)
{
    // Typed text again, so the replan waits for a pause instead of running at each keystroke.
    change(m_projectRenameTemplate, value, &IngestOptions::projectRenameTemplateChanged,
           Key::projectRenameTemplate, Follow::replanSoon);
}

void IngestOptions::setOpenCopiedWhenDone(bool value)
{
    change(m_openCopiedWhenDone, value, &IngestOptions::openCopiedWhenDoneChanged, Key::openWhenDone,
           Follow::nothing);
}

// ---- Snapshots, keys and texts --------------------------------------------------

void IngestOptions::migrateFolderSequence()
{
    // Runs on every load() and reload(), so it must do nothing more once the old keys are gone.
    Defaults &settings = store();
    const QString seqOn = QStringLiteral("ingestPMFolderSeqOn");
    const QString seq = QStringLiteral("ingestPMFolderSeq");
    const QString seqText = QStringLiteral("ingestPMFolderSeqText");
    // Either old key alone starts the migration, and its result then replaces any sequence text
    // already stored.
    if (settings.contains(seqOn) || settings.contains(seq)) {
        // A missing number, one of the wrong kind, zero or a negative number all become 1.
        const qint64 number = std::max<qint64>(1, settings.integerValue(seq).value_or(1));
        // At least two digits: 7 becomes "07", 12 stays "12" and 123 stays "123".
        settings.setValue(seqText, QString::asprintf("%02lld", static_cast<long long>(number)));
        const QString nameKey = QStringLiteral("ingestPMFolderName");
        const QString name = settings.stringValue(nameKey).value_or(QString());
        // The sequence is added only if the old switch was on, the name is not empty and it has no
        // sequence yet. With an empty name the switch is dropped and only the number is carried
        // over.
        if (settings.boolValue(seqOn).value_or(false) && !name.isEmpty() && !PMFolders::hasSequence(name))
            settings.setValue(nameKey, name + QStringLiteral("{iseq}"));
        // Removing both old keys is what ends the migration. If one stayed, the next load would
        // put the old number back over a sequence the user has since changed.
        settings.remove(seqOn);
        settings.remove(seq);
    } else if (!settings.contains(seqText)) {
        // Stores the default text when there is neither an old key nor a new one, even when called
        // from reload().
        settings.setValue(seqText, QStringLiteral("01"));
    }
}

const QStringList &IngestOptions::pmKeys()
{
    // The two old sequence keys stay in the set so that a snapshot holding them can be restored:
    // writePMSettings() puts them back and reload() then migrates them. An option added here also
    // needs a line in reload(), or a restored snapshot would change its setting but not the
    // member.
    static const QStringList keys = {
        QStringLiteral("ingestPMStructure"),        QStringLiteral("ingestPMCopyInto"),
        QStringLiteral("ingestPMFolderName"),       QStringLiteral("ingestPMFolderSeqOn"),
        QStringLiteral("ingestPMFolderSeq"),        QStringLiteral("ingestPMFolderSeqText"),
        QStringLiteral("ingestPMMerge"),            QStringLiteral("ingestPMDiskFolderSeveral"),
        QStringLiteral("ingestPMMinRating"),        QStringLiteral("ingestPMLock"),
        QStringLiteral("ingestPMRename"),           QStringLiteral("ingestPMSecondary"),
        QStringLiteral("ingestPMSheets"),           QStringLiteral("ingestPMSheetsBackground"),
        QStringLiteral("ingestPMAuto"),             QStringLiteral("ingestPrimary"),
        QStringLiteral("ingestBackup"),             QStringLiteral("ingestTemplate"),
        QStringLiteral("ingestFilter"),             QStringLiteral("ingestIncremental"),
        QStringLiteral("ingestIncrementalHistory"), QStringLiteral("ingestEject"),
        QStringLiteral("ingestApplyTemplate"),      QStringLiteral("ingestPrepareStacks"),
        QStringLiteral("ingestPMPhotoDates"),       QStringLiteral("ingestTemplateSource"),
        MetadataTemplate::ingestLocalKey,
    };
    return keys;
}

// Keys that are not stored are left out rather than filled with defaults, so a snapshot can later
// restore an option to being unset.
QVariantMap IngestOptions::currentPMSettings()
{
    QVariantMap values;
    for (const QString &key : pmKeys())
        if (store().contains(key))
            values.insert(key, store().value(key));
    return values;
}

void IngestOptions::writePMSettings(const QVariantMap &values)
{
    // For a key missing from `values`, value() gives an invalid QVariant, which removes the
    // setting. An empty map therefore clears the whole set. Members are not touched, so an
    // existing object needs reload() afterwards.
    for (const QString &key : pmKeys())
        store().setValue(key, values.value(key));
}

IngestOptions::TemplateSource IngestOptions::firstTemplateSource()
{
    Defaults &settings = store();
    // The stored source doubles as the mark that the first run is over. A value that is not text
    // counts as missing and starts the first run again.
    if (!settings.stringValue(templateSourceKey)) {
        // A local template that can already be read is kept; only a missing or unreadable one is
        // replaced by the global one.
        if (!readableTemplate(MetadataTemplate::ingestLocalKey))
            MetadataTemplate::setIngestLocal(MetadataTemplate::global());
        // Stored after the template is in place, so the mark is not set before there is something
        // to use.
        settings.setValue(templateSourceKey, toString(TemplateSource::local));
    }
    // A text that is not a known source reads as local but is left in the settings unchanged.
    return templateSourceFromString(settings.stringValue(templateSourceKey).value_or(QString()))
        .value_or(TemplateSource::local);
}

std::optional<IngestOptions::ContactSheets> IngestOptions::contactSheetsFromString(const QString &text)
{
    return contactSheetTexts.fromString(text);
}

std::optional<IngestOptions::TemplateSource> IngestOptions::templateSourceFromString(const QString &text)
{
    return templateSourceTexts.fromString(text);
}

QString IngestOptions::toString(ContactSheets when) { return contactSheetTexts.toString(when); }

QString IngestOptions::toString(TemplateSource source) { return templateSourceTexts.toString(source); }

std::optional<QByteArray> IngestOptions::ingestSnapshotData()
{
    // Taken from the settings, not from an object's members. The two agree because each setter
    // stores its value at once.
    return PropertyList::encodeBinary(currentPMSettings());
}

bool IngestOptions::restoreSnapshot(const QByteArray &data)
{
    // Decoded before anything is written, so unusable data returns false with the settings and
    // members as they were.
    const std::optional<QVariantMap> settings = PropertyList::decodeBinary(data);
    if (!settings)
        return false;
    // The settings must be written before reload(), which takes every value from them. Only this
    // object is reloaded; another IngestOptions keeps its members.
    writePMSettings(*settings);
    reload();
    return true;
}
