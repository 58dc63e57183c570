/*
 * Sets up an ingest model. The constructor creates the helper parts, takes the current project and
 * the ledger, subscribes to backup changes, then refreshes the volumes and adds the folders handed
 * in. Drive signals are connected last, and each leads to the same refreshVolumes(), whichever
 * drive event came.
 */
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/LiveIngest.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardArrivals.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"

namespace {

// "KV_INGEST_LIMIT" caps every card's plan for tests and trials; anything but a decimal
// integer is ignored.
std::optional<int> limitFromEnvironment()
{
    const QByteArray text = qgetenv("KV_INGEST_LIMIT");
    bool ok = false;
    const int limit = text.toInt(&ok, 10);
    return ok ? std::optional<int>(limit) : std::nullopt;
}

} // namespace

IngestModel::IngestModel(const QStringList &extraSources, QObject *parent)
    : QObject(parent)
{
    m_clocks = std::make_unique<CameraClocks>(*this);
    // Single-shot, so that one burst of changes ends in one replan, 400 ms after the timer was
    // last started.
    m_replanTimer.setSingleShot(true);
    m_replanTimer.setInterval(400);
    connect(&m_replanTimer, &QTimer::timeout, this, &IngestModel::replan);
    m_runner = std::make_unique<IngestRunner>(*this);
    m_live = std::make_unique<LiveIngest>(*this);
    connect(&m_options, &IngestOptions::followUp, this, &IngestModel::followOptions);
    m_project = ProjectStore::current();
    const auto ledger = Defaults::standard().stringValue(Keys::ledger);
    // An empty ledger setting counts as unset and falls back to the default place.
    m_ledger = std::make_shared<IngestLedger>(ledger && !ledger->isEmpty() ? *ledger : IngestLedger::defaultURL());
    // testLimit is shared by all models; without a valid variable, a value set earlier is left
    // alone.
    if (const auto limit = limitFromEnvironment())
        testLimit = limit;
    Notifications::center().observe(
        BackupQueue::changed, this,
        [this](const Notification &) {
            m_backupStatus = BackupQueue::shared()->statusText();
            emit backupStatusChanged();
        },
        Notifications::Delivery::MainThread);
    refreshVolumes();
    for (const QString &folder : extraSources)
        addSource(folder, false, std::nullopt);
    observeDrives();
}

// Defined here, where CameraClocks, IngestRunner and LiveIngest are complete types: the header
// only declares them, and unique_ptr cannot delete an incomplete type.
IngestModel::~IngestModel() = default;

void IngestModel::alert(const QString &message, const QString &informative) const
{
    if (m_alert)
        m_alert(message, informative);
}

void IngestModel::observeDrives()
{
    connect(&Volumes::shared(), &Volumes::mounted, this, &IngestModel::refreshVolumes);
    connect(&Volumes::shared(), &Volumes::unmounted, this, &IngestModel::refreshVolumes);
    // A card whose folders show a moment after its mount is offered once they do.
    connect(new CardArrivals(&Volumes::shared(), this), &CardArrivals::cardMounted, this, &IngestModel::refreshVolumes);
}
