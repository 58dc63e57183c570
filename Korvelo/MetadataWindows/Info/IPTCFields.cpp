/*
 * Builds a two-column form from the stored field layout and keeps it in line with the values the
 * host passes in. rebuild() replaces the columns, and m_rows then leads from a field's id to its
 * widgets. Setters normally refresh those rows in place; a changed layout, or switches that appear
 * or vanish, calls for a rebuild. Focus, key and hover events pass through eventFilter(), which
 * drives the suggestions and values menus and remembers a field's value when it is left.
 */
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/Common/Controls/LineEditHint.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/SectionBar.h"
#include "Korvelo/MetadataWindows/SuggestionPopup.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Desktop/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Also applies on both sides of the gap strip: with a gap of 20 the columns lie 14 + 20 + 14 = 48
// pixels apart, with the strip hidden 14.
constexpr int columnSpacing = 14;
constexpr int rowSpacing = 6;

} // namespace

IPTCFields::IPTCFields(FieldLayout::Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_layout(FieldLayout::current(kind))
{
    setAccessibleName(QStringLiteral("IPTC fields"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    Notifications::center().observe(
        FieldLayout::changed, this,
        [this](const Notification &note) {
            // A notification that names no kind counts for every kind.
            const QVariant named = note.userInfo.value(FieldLayout::changedKindKey);
            if (!named.isValid() || named.toString() == FieldLayout::toString(m_kind))
                reloadLayout();
        },
        Notifications::Delivery::MainThread);
    // Made before the first rebuild(), which hides and raises the popup.
    m_popup = new SuggestionPopup(this);
    connect(m_popup, &SuggestionPopup::rowClicked, this, [this](int row) {
        // The list is worked out again at the click and may be shorter than the one on screen, so
        // the row is checked against it.
        const QList<FieldMemory::Completion> list = suggestionList(m_focused);
        if (row < list.size())
            accept(list[row].rest, m_focused);
        m_suggestPick = 0;
        showSuggestions();
    });
    loadCodeNames();
    rebuildBar();
    rebuild();
}

double IPTCFields::textSize()
{
    return FieldMemory::textSize();
}

int IPTCFields::boxHeight(int lines, double t)
{
    // Three lines at size 12 give 3 × 1.25 × 12 + 2 = 47; at size 11 the 43.25 rounds to 43.
    return int(std::lround(lines * 1.25 * t + 2));
}

void IPTCFields::reloadLayout()
{
    FieldLayout stored = FieldLayout::current(m_kind);
    // A rebuild throws away the editors and with them the focus, so storing an unchanged layout
    // must not cause one.
    if (stored == m_layout)
        return;
    m_layout = std::move(stored);
    rebuild();
}

void IPTCFields::setValues(const Values &values)
{
    if (values == m_values)
        return;
    // The new values are stored first because showValue() reads m_values. A missing value and an
    // empty one compare equal here, so going from one to the other touches no editor.
    const Values before = std::exchange(m_values, values);
    for (auto row = m_rows.constBegin(); row != m_rows.constEnd(); ++row)
        if (before.value(row.key()) != m_values.value(row.key()))
            showValue(row.key());
}

// Only the strip changes: the Info window moves it with every step of a divider drag.
void IPTCFields::setGap(double gap)
{
    // Kept even without a right column; rebuild() applies it when it next makes the strip.
    m_gap = gap;
    if (!m_gapStrip)
        return;
    m_gapStrip->setFixedSize(int(std::lround(std::max(gap, 0.0))), 1);
    m_gapStrip->setVisible(gap > 0);
}

void IPTCFields::setPlaceholders(const QMap<QString, QString> &placeholders)
{
    m_placeholders = placeholders;
    for (auto row = m_rows.constBegin(); row != m_rows.constEnd(); ++row)
        if (row->line)
            LineEditHint::show(*row->line, m_placeholders.value(row.key()));
}

void IPTCFields::setFillers(const QMap<QString, Filler> &fillers)
{
    m_fillers = fillers;
    // Goes through all rows, not just the fields in the map, so that a field whose filler was
    // taken away loses its button.
    for (const QString &field : m_rows.keys())
        showFiller(field);
}

void IPTCFields::setApply(const std::optional<QSet<QString>> &apply)
{
    // Only the step between none and a set changes which widgets exist. Going from none to an
    // empty set rebuilds; going from {a} to {a, b} only ticks another box.
    const bool shapeChanged = apply.has_value() != m_apply.has_value();
    m_apply = apply;
    if (shapeChanged)
        return rebuild();
    for (auto row = m_rows.constBegin(); row != m_rows.constEnd(); ++row)
        if (row->apply) {
            // Ticking a box from code would otherwise send its signals as if the user had clicked
            // it.
            const QSignalBlocker quiet(row->apply);
            row->apply->setChecked(m_apply->contains(row.key()));
        }
}

void IPTCFields::setAppend(const std::optional<QSet<QString>> &append)
{
    const bool shapeChanged = append.has_value() != m_append.has_value();
    m_append = append;
    if (shapeChanged)
        return rebuild();
    for (const QString &field : m_rows.keys())
        showAppend(field);
}

void IPTCFields::setCaptionMode(const std::optional<MetadataTemplate::CaptionMode> &mode)
{
    const bool shapeChanged = mode.has_value() != m_captionMode.has_value();
    m_captionMode = mode;
    if (shapeChanged)
        return rebuild();
    if (m_captionModePicker) {
        const QSignalBlocker quiet(m_captionModePicker);
        // The enum's value serves as the picker's index, so the entries must stand in the order of
        // CaptionMode.
        m_captionModePicker->setCurrentIndex(int(*mode));
    }
}

QWidget *IPTCFields::editor(const QString &field) const
{
    // An unknown field yields a default Row, whose pointers are all null.
    return m_rows.value(field).editor;
}

QPushButton *IPTCFields::fillerButton(const QString &field) const
{
    const Row row = m_rows.value(field);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false for
    // an offered button as long as the window is not on screen.
    return row.filler && !row.filler->isHidden() ? row.filler : nullptr;
}

QLabel *IPTCFields::parsedDate(const QString &field) const
{
    const Row row = m_rows.value(field);
    // Judged by the line around the label, since that is what showFiller() hides.
    return row.fillerLine && !row.fillerLine->isHidden() ? row.parsedDate : nullptr;
}

QCheckBox *IPTCFields::applyBox(const QString &field) const
{
    return m_rows.value(field).apply;
}

QToolButton *IPTCFields::appendSwitch(const QString &field) const
{
    return m_rows.value(field).append;
}

QComboBox *IPTCFields::captionModePicker() const
{
    return m_captionModePicker;
}

bool IPTCFields::showsRightColumn() const
{
    return m_right != nullptr;
}

// The columns are made anew for a new layout or a new set of switches; values, fillers and
// placeholders are shown in the rows as they stand.
void IPTCFields::rebuild()
{
    // Later: the rebuild may come from a click inside the columns being replaced.
    if (m_columns) {
        m_columns->hide();
        // Leaves the parent's layout at once, so the old columns take no room beside the new ones
        // while they wait for deletion.
        m_columns->setParent(nullptr);
        m_columns->deleteLater();
    }
    // These tables refer to the old widgets and must be empty before makeColumn() builds new rows.
    m_rows.clear();
    m_fieldOf.clear();
    m_rowOf.clear();
    m_editRows.clear();
    m_focused.clear();
    m_popup->hide();
    m_captionModePicker = nullptr;
    m_right = nullptr;
    m_gapStrip = nullptr;

    m_labelWidth = labelWidth();
    m_columns = new QWidget(this);
    auto *columns = new QHBoxLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(columnSpacing);
    columns->addWidget(makeColumn(0), 1, Qt::AlignTop);
    const QList<FieldLayout::Item> right = m_layout.column(1);
    // Section titles alone do not make a right column. While the layout is being edited the column
    // is there even when empty, which keeps its drop zone within reach.
    const bool rightHasFields = m_editing || std::any_of(right.begin(), right.end(), [](const FieldLayout::Item &item) {
        return item.visible && !item.isGroup();
    });
    if (rightHasFields) {
        m_gapStrip = new QWidget(m_columns);
        columns->addWidget(m_gapStrip, 0, Qt::AlignTop);
        // Gives the new strip the gap remembered from earlier calls.
        setGap(m_gap);
        m_right = makeColumn(1);
        columns->addWidget(m_right, 1, Qt::AlignTop);
    }
    // The class's own layout() returns the field layout and hides Qt's, hence the qualified call.
    static_cast<QBoxLayout *>(QWidget::layout())->addWidget(m_columns);
    for (const QString &field : m_rows.keys()) {
        showValue(field);
        showFiller(field);
    }
}

QWidget *IPTCFields::makeColumn(int column)
{
    auto *widget = new QWidget(m_columns);
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(rowSpacing);
    for (const FieldLayout::Item &item : m_layout.column(column)) {
        // While editing, each item gets an edit row, hidden ones included, so that they can still
        // be reached; otherwise hidden items are left out.
        if (m_editing) {
            stack->addWidget(makeEditRow(item));
            continue;
        }
        if (!item.visible)
            continue;
        if (item.isGroup())
            stack->addWidget(new SectionBar(item.title.value_or(QString()), widget));
        else
            stack->addWidget(makeRow(item));
    }
    if (m_editing)
        stack->addWidget(makeDropZone(column, widget));
    // Takes up spare height so the rows keep together at the top.
    stack->addStretch(1);
    // The two columns share the width evenly: a column's widest box (a long choice list)
    // would otherwise take the room and squeeze the other column's boxes to a few words.
    widget->setMinimumWidth(widget->minimumSizeHint().width());
    // Ignored drops only the preferred width; the minimum set just above still holds.
    widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
    // Widgets made later lie above their older siblings, and the columns are newer than the popup.
    m_popup->raise();
    return widget;
}

void IPTCFields::showValue(const QString &field)
{
    const Row row = m_rows.value(field);
    const QString text = m_values.value(field);
    // Writing the same text again would lose the cursor position and the undo history, for
    // instance when the host hands back what is being typed.
    if (row.line && row.line->text() != text)
        row.line->setText(text);
    if (row.box && row.box->toPlainText() != text) {
        // QPlainTextEdit signals changes made by code just like typing, so it is silenced to keep
        // a shown value from counting as an edit.
        const QSignalBlocker quiet(row.box);
        row.box->setPlainText(text);
    }
    if (row.choice)
        showChoice(row.choice, text);
    showParsedDate(field);
}

void IPTCFields::showFiller(const QString &field)
{
    const Row row = m_rows.value(field);
    const auto filler = m_fillers.constFind(field);
    const bool offered = filler != m_fillers.constEnd();
    if (row.filler) {
        row.filler->setVisible(offered);
        if (offered) {
            row.filler->setText(filler->title);
            row.filler->setAccessibleName(filler->title);
        }
    }
    // Hiding the line also hides the parsed date in it.
    if (row.fillerLine)
        row.fillerLine->setVisible(offered);
}

void IPTCFields::showParsedDate(const QString &field)
{
    const Row row = m_rows.value(field);
    if (!row.parsedDate)
        return;
    const std::optional<QDateTime> date = InfoModel::readDate(m_values.value(field));
    // Text that cannot be read as a date empties the label, so no earlier date stays beside it.
    row.parsedDate->setText(date ? InfoModel::shownDate(*date) : QString());
}

bool IPTCFields::eventFilter(QObject *watched, QEvent *event)
{
    const QString field = m_fieldOf.value(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true swallows the key, so the editor never sees one that typingKey() has dealt
        // with.
        if (!field.isEmpty() && typingKey(field, *static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (!field.isEmpty()) {
            m_focused = field;
            showSuggestions();
            showValuesMenus();
        }
        break;
    case QEvent::FocusOut:
        // Leaving a field makes its value a recent one of that field.
        if (!field.isEmpty() && m_values.contains(field))
            FieldMemory::remember(field, m_values.value(field));
        // Only the field still noted as focused clears the state; a FocusOut from another one
        // leaves the current field's popup alone.
        if (!field.isEmpty() && field == m_focused) {
            m_focused.clear();
            m_popup->hide();
            showValuesMenus();
        }
        break;
    case QEvent::Enter:
        if (const QString row = m_rowOf.value(watched); !row.isEmpty()) {
            m_hovered = row;
            showValuesMenus();
        }
        break;
    case QEvent::Leave:
        // Leaving counts only for the row noted as hovered, in case another row was entered first.
        // The empty check matters because a widget missing from m_rowOf gives an empty id, which
        // would match when no row is hovered.
        if (m_rowOf.value(watched) == m_hovered && !m_hovered.isEmpty()) {
            m_hovered.clear();
            showValuesMenus();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
