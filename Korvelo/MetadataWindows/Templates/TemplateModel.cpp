/*
 * Holds one metadata template and keeps it in step with its stored setting. Edits, snapshots,
 * photo values and inserted variables end in setT(), which replaces the template, stores it and
 * signals tChanged. A followed setting changed elsewhere comes in through adoptStored(), which
 * signals but doesn't store again. settingsKey() decides which setting is meant, so a project's
 * key has to be set before the first edit.
 */
#include "Korvelo/MetadataWindows/Templates/TemplateModel.h"

#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

namespace {

// The starting value of lastEdited, so a variable inserted before any field was edited goes to the
// caption.
const QString captionField = QStringLiteral("Description/Caption");

} // namespace

TemplateModel::TemplateModel(bool local, QObject *parent)
    : QObject(parent)
    , m_local(local)
    , m_t(local ? MetadataTemplate::ingestLocal() : MetadataTemplate::global())
    , m_lastEdited(captionField)
{
    if (m_local)
        Notifications::center().observe(
            Snapshots::ingestLocalTemplateChanged, this,
            [this](const Notification &) {
                if (!m_projectKey)
                    setT(MetadataTemplate::ingestLocal());
            },
            Notifications::Delivery::MainThread);
    // The ingest's template follows its notification alone; the others follow their key.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if ((m_projectKey || !m_local) && key == settingsKey())
            adoptStored();
    });
}

void TemplateModel::setProjectKey(const QString &key)
{
    // The key goes in first because setT() stores under settingsKey(); the other way round, the
    // project's template would overwrite the ingest's.
    m_projectKey = key;
    setT(MetadataTemplate::stored(key));
}

QString TemplateModel::settingsKey() const
{
    if (m_projectKey)
        return *m_projectKey;
    return m_local ? MetadataTemplate::ingestLocalKey : MetadataTemplate::key;
}

void TemplateModel::setT(const MetadataTemplate &t)
{
    // m_t is replaced before the store, because the resulting change signal leads to
    // adoptStored(), which ignores only a setting equal to m_t.
    m_t = t;
    MetadataTemplate::store(m_t, settingsKey());
    emit tChanged();
}

// Our own stores come back here too; they read back equal and change nothing.
void TemplateModel::adoptStored()
{
    MetadataTemplate stored = MetadataTemplate::stored(settingsKey());
    if (stored == m_t)
        return;
    m_t = std::move(stored);
    emit tChanged();
}

void TemplateModel::setLastEdited(const QString &field)
{
    if (field == m_lastEdited)
        return;
    m_lastEdited = field;
    emit lastEditedChanged();
}

void TemplateModel::clear()
{
    setT(MetadataTemplate());
}

bool TemplateModel::fill(const Values &photoValues)
{
    // An empty map counts as blank too, since all_of() is true for an empty range.
    const bool blank = std::all_of(photoValues.cbegin(), photoValues.cend(),
                                   [](const QString &value) { return value.trimmed().isEmpty(); });
    if (blank)
        return false;
    setT(MetadataTemplate::from(photoValues, m_t));
    return true;
}

void TemplateModel::insertVariable(const QString &token)
{
    MetadataTemplate t = m_t;
    // A field without a value starts out empty here; "Photo: " and "{city}" give "Photo: {city}".
    t.values[m_lastEdited] += token;
    setT(t);
    t.apply.insert(m_lastEdited);
    setT(t);
}

void TemplateModel::applyToSelected()
{
    // A ticked field may have no value; it is skipped rather than remembered as empty.
    for (const QString &field : m_t.apply)
        if (const auto value = m_t.values.constFind(field); value != m_t.values.constEnd())
            FieldMemory::remember(field, *value);
    if (onApply)
        onApply();
}

void TemplateModel::saveSnapshot(const QString &name) const
{
    Snapshots::save(m_t.toJson(), name, Snapshots::Kind::MetadataTemplate);
}

bool TemplateModel::loadSnapshot(const QString &name)
{
    const std::optional<QJsonValue> stored = Snapshots::load(name, Snapshots::Kind::MetadataTemplate);
    if (!stored || !stored->isObject())
        return false;
    const std::optional<MetadataTemplate> t = MetadataTemplate::fromJson(stored->toObject());
    if (!t)
        return false;
    setT(*t);
    return true;
}
