// The model's type-wide helpers: the record of unfinished batches and recent notes, the
// texts of its enumerations, and the hooks the window and the application install.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Support/RawValues.h"
#include "Platform/Settings/Defaults.h"

namespace {

Defaults &settingsStore()
{
    return Defaults::standard();
}

// One table serves both directions: changing a text also changes what sourceKindFromString
// accepts. The 2 is the number of rows and must grow with them.
constexpr RawValues<IngestModel::SourceKind, 2> sourceKindTexts({{
    {IngestModel::SourceKind::cards, u"Cards"},
    {IngestModel::SourceKind::folders, u"Folders or Drives"},
}});
constexpr RawValues<IngestModel::OffDateChoice, 3> offDateTexts({{
    {IngestModel::OffDateChoice::leave, u"Leave on card"},
    {IngestModel::OffDateChoice::copy, u"Copy, don't open"},
    {IngestModel::OffDateChoice::copyOpen, u"Copy and open"},
}});

} // namespace

std::optional<int> IngestModel::testLimit;
std::chrono::milliseconds IngestModel::testPlanDelay{0};
bool IngestModel::ignoreVolumes = false;
// These hooks start out empty, and calling an empty std::function throws, so each must be
// installed or tested before use.
std::function<void()> IngestModel::closeWindow;
std::function<void()> IngestModel::bringToFront;
std::function<void()> IngestModel::openSequence;
std::function<void()> IngestModel::openCodeReplacements;
std::function<void(bool local)> IngestModel::openTemplate;
std::function<void(const Project &project)> IngestModel::openProjectTemplate;

// Reads the settings afresh on each call. Keys have the form built by unfinishedKey, the project
// folder and the batch key joined by "|".
QMap<QString, QString> IngestModel::unfinishedBatches()
{
    QMap<QString, QString> batches;
    const auto stored = settingsStore().dictionaryValue(Keys::unfinishedBatches);
    if (!stored)
        return batches;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry) {
        // One value that is not a string discards the whole record, including entries already
        // gathered: with a number in second place, the valid first entry is dropped too.
        if (entry.value().typeId() != QMetaType::QString)
            return {};
        batches.insert(entry.key(), entry.value().toString());
    }
    return batches;
}

void IngestModel::setRecentNotes(const QStringList &notes)
{
    // Keeps the first twelve, so the notes worth keeping belong at the front: of 15, the last
    // three are lost, while a shorter list is stored whole.
    settingsStore().setValue(Keys::batchNotesRecent, notes.mid(0, 12));
}

QString IngestModel::toString(SourceKind kind) { return sourceKindTexts.toString(kind); }
QString IngestModel::toString(OffDateChoice choice) { return offDateTexts.toString(choice); }

// Looks in the table toString uses, so a text made there leads back to its value.
std::optional<IngestModel::SourceKind> IngestModel::sourceKindFromString(const QString &text)
{
    return sourceKindTexts.fromString(text);
}

std::optional<IngestModel::OffDateChoice> IngestModel::offDateChoiceFromString(const QString &text)
{
    return offDateTexts.fromString(text);
}
