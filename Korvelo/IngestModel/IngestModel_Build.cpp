// From the window's state to the settings the planner reads. The model's values are
// copied here on the main thread; the build itself, with its folder listings, runs on a
// worker, and only the newest result is published.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Projects/CameraOwners.h"

#include <cmath>

namespace {

// The time zone's offset from UTC at an instant, in seconds.
qint64 zoneOffset(const QDateTime &moment)
{
    return moment.toLocalTime().offsetFromUtc();
}

// Shifts a capture date by a camera's clock offset so that its local wall-clock reading
// moves by exactly the offset, also across a change of the zone's offset.
QDateTime corrected(const QDateTime &taken, double offset)
{
    const qint64 seconds = qint64(std::llround(offset * 1000.0));
    const QDateTime shifted = taken.addMSecs(seconds);
    return taken.addMSecs(seconds + (zoneOffset(taken) - zoneOffset(shifted)) * 1000);
}

} // namespace

IngestModel::Sources IngestModel::chosen() const
{
    Sources list;
    for (const IngestSource &source : m_sources) {
        if (!source.selected || !source.files)
            continue;
        if (!projectMode() && source.isVolume != (m_pmSourceKind == SourceKind::cards))
            continue;
        list.append(source);
    }
    return list;
}

QList<SourceFile> IngestModel::correctedFiles(const IngestSource &source) const
{
    QList<SourceFile> files = source.files.value_or(QList<SourceFile>());
    const CameraClocks::Offsets &offsets = m_clocks->offsets();
    if (!m_options.clockSync() || offsets.isEmpty())
        return files;
    const QStringList keys = IngestNames::clockKeys(files);
    for (int i = 0; i < files.size(); ++i) {
        const std::optional<double> offset = offsets.value(keys[i]);
        // Below a hundredth of a second a clock shot cannot tell; NaN is no offset.
        if (offset && !std::isnan(*offset) && std::abs(*offset) >= 0.01)
            files[i].captureDate = corrected(files[i].captureDate, *offset);
    }
    return files;
}

IngestSettingsBuilder::Options IngestModel::currentOptions() const
{
    IngestSettingsBuilder::Options options;
    options.layout = m_options.layout();
    options.cardFolders = m_options.cardFolders();
    options.incremental = m_options.incremental();
    options.incrementalHistory = m_options.incrementalHistory();
    options.filter = m_options.filter();
    options.projectMode = projectMode();
    options.liveForcesIncremental = m_options.liveIngest() && liveAvailable();
    options.nameIPTC = nameIPTC();
    options.pm.structure = m_options.pmStructure();
    options.pm.copyInto = m_options.pmCopyInto();
    options.pm.folderName = m_options.pmFolderName();
    const PMFolders::Sequence sequence = PMFolders::parseSequence(m_options.pmFolderSequence());
    options.pm.sequenceStart = sequence.start;
    options.pm.sequenceDigits = sequence.digits;
    options.pm.mergeDisks = m_options.pmMergeDisks();
    options.pm.diskFolderOnlyForSeveral = m_options.pmDiskFolderOnlyForSeveral();
    options.pm.photoDates = m_options.pmPhotoDates();
    options.pm.today = QDateTime::currentDateTimeUtc();
    options.lockFilter = m_options.pmLockFilter();
    options.minCameraRating = m_options.pmMinRating();
    options.secondary = m_options.pmSecondary();
    options.rename = m_options.pmRename();
    options.seqn = SequenceNumber::current();
    return options;
}

IngestSettingsBuilder::Input IngestModel::buildInput() const
{
    IngestSettingsBuilder::Input input;
    if (projectMode())
        input.project = m_project;
    input.primary = m_options.primary();
    input.backup = m_options.backup();
    input.job = m_job;
    input.renameTemplate = m_options.renameTemplate();
    input.projectRename = m_options.projectRename();
    input.projectRenameTemplate = m_options.projectRenameTemplate();
    input.copyAll = m_copyAll;
    input.batchNotes = m_batchNotes;
    input.batchTarget = m_batchTarget;
    if (input.project)
        input.unfinishedBatches = unfinishedBatches();
    input.options = currentOptions();
    for (const IngestSource &source : chosen())
        input.cards.append({source.url, source.name(), *source.files, correctedFiles(source)});
    if (input.project)
        for (const IngestSettingsBuilder::Card &card : std::as_const(input.cards))
            for (const SourceFile &file : card.files)
                if (!file.serial.isEmpty() && !input.cameraLabels.contains(file.serial))
                    input.cameraLabels.insert(file.serial, CameraOwners::label(file.serial));
    input.video = VideoRolls::installed();
    return input;
}

IngestSettings IngestModel::options(IngestSettings settings) const
{
    return IngestSettingsBuilder::withOptions(std::move(settings), currentOptions());
}

IngestModel::MaybeSettings IngestModel::buildSettings()
{
    const IngestSettingsBuilder::Result built = IngestSettingsBuilder::build(buildInput());
    if (built.planBatchKey)
        m_planBatchKey = *built.planBatchKey;
    if (built.project)
        m_pendingVideoRegistry = built.videoRegistry;
    return built.settings;
}
