/*
 * Keeps two copies of the shown photo's metadata, the edited one and the one last loaded or saved,
 * and works out by comparison what a save must write. load() fills both copies; the setters change
 * the edited one and note which fields and pickers were touched, since a save to the whole run
 * also writes touched values that match the shown photo. Moving, saving, filling and closing first
 * call finishEditing(), so that text still in a control is counted. After a save the edited values
 * become the new baseline and the touch marks are cleared.
 */
#include "Korvelo/MetadataWindows/Info/InfoModel.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/IPTC.h"

#include <QApplication>
#include <QWidget>

namespace {

void clearFocusOfActiveWindow()
{
    QWidget *focus = QApplication::focusWidget();
    // With a window active, focus held by a different window is left alone; with none active,
    // whichever widget has the focus loses it.
    if (focus && (!QApplication::activeWindow() || focus->window() == QApplication::activeWindow()))
        focus->clearFocus();
}

} // namespace

// `start` is clamped, so 7 in a run of 5 shows position 4. load() emits its signals before a
// caller can connect, so a view must read the first values itself.
InfoModel::InfoModel(QList<Item> items, int start, ReadAction read, SaveAction save,
                     ApplyTemplateAction applyTemplate, ThumbAction thumb, QObject *parent)
    : QObject(parent)
    , read(std::move(read))
    , save(std::move(save))
    , applyTemplate(std::move(applyTemplate))
    , thumb(std::move(thumb))
    , alertRunner([](const Alert &alert) { return alert.runModal(QApplication::activeWindow()); })
    , endEditing(clearFocusOfActiveWindow)
    , m_items(std::move(items))
    , m_k(std::clamp(start, 0, int(m_items.size()) - 1))
{
    Q_ASSERT(!m_items.isEmpty());
    load();
}

const QStringList &InfoModel::comparedFields()
{
    static const QStringList names = [] {
        QStringList names;
        // The Contact field is left out because its parts are listed singly below; each part is
        // compared and saved under its own id.
        for (const IPTC::Field &field : IPTC::fields())
            if (field.kind != IPTC::Kind::Contact)
                names.append(field.id);
        for (const IPTC::ContactPart &part : IPTC::contactParts())
            names.append(part.id);
        return names;
    }();
    return names;
}

std::optional<InfoModel::Values> &InfoModel::clipboard()
{
    static std::optional<Values> copied;
    return copied;
}

void InfoModel::setValues(const Values &values)
{
    // Marked before the equality check: a paste identical to the shown values emits nothing, yet
    // still counts for Save to All.
    for (const QString &field : comparedFields())
        m_setFields.insert(field);
    if (values == m_values)
        return;
    m_values = values;
    emit valuesChanged();
}

void InfoModel::setValue(const QString &field, const QString &text)
{
    // Setting the stored text again marks nothing, but changing A to B and back to A leaves the
    // field marked. A missing field is not equal to an empty text here, so setting it to empty
    // stores and marks it.
    const auto found = m_values.constFind(field);
    if (found != m_values.constEnd() && *found == text)
        return;
    m_setFields.insert(field);
    m_values.insert(field, text);
    emit valuesChanged();
}

void InfoModel::applyChanges(const Changes &changes)
{
    for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) {
        m_setFields.insert(change.key());
        m_values.insert(change.key(), change.value().value_or(QString()));
    }
    emit valuesChanged();
}

void InfoModel::setLastEdited(const QString &field)
{
    if (field == m_lastEdited)
        return;
    m_lastEdited = field;
    emit lastEditedChanged();
}

void InfoModel::setCull(const CullChoice &cull)
{
    if (cull == m_cull)
        return;
    m_cull = cull;
    emit cullChanged();
}

void InfoModel::pickCull(const CullChoice &cull, CullChoice::Field field)
{
    // Recorded before setCull, which returns early when the value is the one already shown.
    // setCull alone never marks a picker as used.
    if (!m_picked.contains(field))
        m_picked.append(field);
    setCull(cull);
}

void InfoModel::pickCulls(const CullChoice &picked)
{
    for (const CullChoice::Field field : {CullChoice::Field::rating, CullChoice::Field::colorClass, CullChoice::Field::tagged}) {
        // m_cull is read afresh on each pass, so each pick builds on the one before.
        if (!picked.only(field).isEmpty())
            pickCull(m_cull.overriddenBy(picked.only(field)), field);
    }
}

// Unsaved edits and touch marks are dropped. The signals come last, when both copies already
// describe the new photo.
void InfoModel::load()
{
    m_picked.clear();
    m_setFields.clear();
    m_fromTemplate.clear();
    const Read loaded = read(shown().index);
    m_original = loaded.fields;
    m_originalCull = {loaded.photo.rating(), loaded.photo.colorClass(), loaded.photo.isTagged()};
    m_values = loaded.fields;
    m_cull = m_originalCull;
    emit valuesChanged();
    emit cullChanged();
}

void InfoModel::go(int offset, bool saving)
{
    finishEditing();
    // Saving precedes the range check, so a saving move past the last photo still writes it and
    // then beeps. It must also precede the change of m_k, which decides the photo commit() writes
    // to.
    if (saving)
        commit();
    const int next = m_k + offset;
    if (next < 0 || next >= m_items.size()) {
        Beep::sound();
        return;
    }
    m_k = next;
    // Listeners to kChanged still see the previous photo's values; the new ones arrive with
    // load().
    emit kChanged();
    load();
    if (onShow)
        onShow(shown().index);
}

void InfoModel::step(int offset, bool saving)
{
    finishEditing();
    // The range is checked before asking, so no question appears for a move that cannot happen.
    // Unlike go(), a saving step past the end writes nothing.
    const int next = m_k + offset;
    if (next < 0 || next >= m_items.size()) {
        Beep::sound();
        return;
    }
    if (saving || !hasChanges()) {
        go(offset, saving);
        return;
    }
    const QString direction = offset > 0 ? QStringLiteral("next") : QStringLiteral("previous");
    const int answer = askToSave(QStringLiteral("going to the ") + direction + QStringLiteral(" photo"));
    // Don't Save goes on with saving off, and load() then discards the edits.
    if (answer == 0 || answer == 1)
        go(offset, answer == 0);
}

bool InfoModel::mayClose()
{
    finishEditing();
    if (!hasChanges())
        return true;
    const int answer = askToSave(QStringLiteral("quitting"));
    if (answer == 0)
        commit();
    return answer == 0 || answer == 1;
}

int InfoModel::askToSave(const QString &before)
{
    Alert question;
    question.message = QStringLiteral("Save your changes to ") + shown().photo.name() + QStringLiteral("?");
    question.informative = QStringLiteral("You've changed this photo's metadata. Save it before ") + before + u'?';
    question.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), Alert::cancel};
    return alertRunner(question);
}

void InfoModel::fillFromTemplate()
{
    finishEditing();
    // The template works on the edited values, not the loaded ones. What it gave is kept so that
    // changesFor can tell later whether the user has altered it.
    const Changes changes = applyTemplate(m_values, shown().index);
    applyChanges(changes);
    m_fromTemplate.insert(changes);
}

InfoModel::Changes InfoModel::changesOf(const std::function<bool(const QString &field)> &included) const
{
    Changes changes;
    for (const QString &name : comparedFields()) {
        if (!included(name))
            continue;
        // A missing field reads as empty, and an empty text becomes none, which tells the save to
        // remove the field.
        const QString current = m_values.value(name);
        changes.insert(name, current.isEmpty() ? std::nullopt : std::optional<QString>(current));
    }
    return changes;
}

InfoModel::Changes InfoModel::changeSet() const
{
    return changesOf([this](const QString &name) { return m_values.value(name) != m_original.value(name); });
}

InfoModel::Changes InfoModel::changesForAll() const
{
    return changesOf([this](const QString &name) {
        return m_setFields.contains(name) || m_values.value(name) != m_original.value(name);
    });
}

// A value left alone, or the one the shown photo already has, is no change to it. The
// pickers start on the shown photo's values: written to a whole run, those untouched would
// wipe what each photo has of its own.
CullChoice InfoModel::cullChanges() const
{
    CullChoice changes;
    if (m_cull.rating && m_cull.rating != m_originalCull.rating)
        changes.rating = m_cull.rating;
    if (m_cull.colorClass && m_cull.colorClass != m_originalCull.colorClass)
        changes.colorClass = m_cull.colorClass;
    if (m_cull.tagged && m_cull.tagged != m_originalCull.tagged)
        changes.tagged = m_cull.tagged;
    return changes;
}

CullChoice InfoModel::cullForAll() const
{
    CullChoice chosen = cullChanges();
    // If the shown photo has rating 3 and the user picks 3, cullChanges() holds no rating; this
    // puts the 3 back for the other photos.
    for (const CullChoice::Field field : m_picked)
        chosen = chosen.overriddenBy(m_cull.only(field));
    return chosen;
}

bool InfoModel::hasChanges() const
{
    return !cullChanges().isEmpty() || !changeSet().isEmpty();
}

void InfoModel::commit()
{
    finishEditing();
    const int index = shown().index;
    const auto date = m_values.constFind(dateCreatedField);
    // Done before changeSet(), so that a filled date is part of this save and shows in the form.
    if (const std::optional<QString> fill = capturedFill(index, date == m_values.constEnd() ? std::nullopt : std::optional(*date)))
        setValue(dateCreatedField, *fill);

    const Changes changes = changeSet();
    const CullChoice cull = cullChanges();
    if (!changes.isEmpty() || !cull.isEmpty())
        save(index, changes, cull);
    for (auto change = changes.constBegin(); change != changes.constEnd(); ++change)
        if (change.value())
            FieldMemory::remember(change.key(), *change.value());
    // The baseline moves at once, without waiting for the queued write.
    m_original = m_values;
    keepWritten(cull);
}

void InfoModel::commitToAll()
{
    finishEditing();
    const Changes changes = changesForAll();
    const CullChoice cull = cullForAll();
    if (changes.isEmpty() && cull.isEmpty()) {
        Beep::sound();
        return;
    }
    Alert question;
    question.message = QStringLiteral("Save these changes to all ") + QString::number(m_items.size()) + QStringLiteral(" photos?");
    question.informative = QStringLiteral("Only the fields you've changed here are written; everything else on each "
                                          "photo stays as it is. Edit › Undo puts them back.");
    question.buttons = {QStringLiteral("Save to All"), Alert::cancel};
    if (alertRunner(question) != 0)
        return;

    for (const Item &item : std::as_const(m_items)) {
        Changes photoChanges = changesFor(item.index, changes);
        // An untouched date is each photo's own: filled from its own capture time, if at all.
        if (!changes.contains(dateCreatedField)) {
            // The date comes from this photo's own context, as the edited values belong to the
            // shown photo only.
            const std::optional<Variables::Context> photo = context(item.index);
            const std::optional<QString> current =
                photo && photo->iptc.contains(dateCreatedField) ? std::optional(photo->iptc.value(dateCreatedField))
                                                                : std::nullopt;
            if (const std::optional<QString> fill = capturedFill(item.index, current))
                photoChanges.insert(dateCreatedField, *fill);
        }
        save(item.index, photoChanges, cull);
    }
    m_original = m_values;
    keepWritten(cull);
}

InfoModel::Changes InfoModel::changesFor(int index, const Changes &changes) const
{
    Changes filled;
    // Say the template turned the shown caption "Tower" into "Paris: Tower". If that text is still
    // in `changes`, a photo captioned "Bridge" gets "Paris: Bridge"; if the user has since edited
    // it, the edited text goes to every photo as it stands.
    for (auto field = m_fromTemplate.constBegin(); field != m_fromTemplate.constEnd(); ++field)
        if (changes.contains(field.key()) && changes.value(field.key()).value_or(QString()) == field.value().value_or(QString()))
            filled.insert(field.key(), field.value());
    if (filled.isEmpty())
        return changes;
    Changes photoChanges = changes;
    const Changes own = applyTemplate(read(index).fields, index);
    for (auto field = filled.constBegin(); field != filled.constEnd(); ++field) {
        // Removed first: where the template changes nothing in this photo's field, the field is
        // left out and the photo keeps its own text.
        photoChanges.remove(field.key());
        if (own.contains(field.key()))
            photoChanges.insert(field.key(), own.value(field.key()));
    }
    return photoChanges;
}

// Values not written keep their old baseline. Clearing the marks makes the next Save to All start
// from later edits.
void InfoModel::keepWritten(const CullChoice &written)
{
    m_picked.clear();
    m_setFields.clear();
    m_fromTemplate.clear();
    if (written.rating)
        m_originalCull.rating = written.rating;
    if (written.colorClass)
        m_originalCull.colorClass = written.colorClass;
    if (written.tagged)
        m_originalCull.tagged = written.tagged;
}

void InfoModel::finishEditing()
{
    // Calling an empty std::function throws, hence the check. This can run twice in one action, as
    // go() and commit() both call it.
    if (endEditing)
        endEditing();
}
