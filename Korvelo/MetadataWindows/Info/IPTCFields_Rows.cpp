/*
 * Builds the row of one layout item: its label, the control that edits it and whatever else the
 * field and the window call for, such as template switches, the caption mode or the line under a
 * date. The parts are gathered in a Row and entered in m_rows, where later code finds them by
 * field id. User input leaves a control through edited(), while the switches change the editor's
 * own sets and then signal the host. Controls are given their first state before their signals are
 * connected, or are updated with signals blocked, so that building a row does not count as an
 * edit. m_labelWidth must be set before rows are made.
 */
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/Common/Controls/LineEditHint.h"
#include "Korvelo/MetadataWindows/DataMiningChoices.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int leastLabelWidth = 128;
constexpr int mostLabelWidth = 220;
constexpr int labelPixels = 11;
// Used when the layout gives the caption no line count of its own.
constexpr int captionLines = 4;
constexpr int captionModeWidth = 210;
constexpr int dataMiningLetters = 16;
const QString fillTip = QStringLiteral("Fills this in from the photo's capture time");
const QString alwaysFillTip = QStringLiteral(
    "When a photo's Date Created is empty, saving it writes the capture time, as Photo Mechanic® does. Off: an "
    "empty Date Created stays empty.");

// Qt takes pixel sizes as whole numbers, so a size such as 12.5 is rounded, here to 13.
QFont pixelFont(const QFont &base, double pixels)
{
    QFont font = base;
    font.setPixelSize(int(std::lround(pixels)));
    return font;
}

// A renamed field keeps its id in the tooltip, so the user can still tell which field it is.
QLabel *fieldLabel(const FieldLayout::Item &item, int width, QWidget *parent)
{
    auto *label = new QLabel(item.title.value_or(item.id), parent);
    label->setFont(pixelFont(label->font(), labelPixels));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (item.title)
        label->setToolTip(item.id);
    return label;
}

// The plus in a circle of the append switch: filled in the accent colour when on.
QIcon appendIcon(bool on, const QPalette &palette)
{
    // Drawn at twice the switch's 14 by 14 icon size, which leaves detail for dense screens.
    QPixmap picture(28, 28);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = on ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText);
    const QRectF circle(3, 3, 22, 22);
    // On, the plus is white against the filled disc; off, it has the colour of the ring.
    QPen line(on ? QColor(Qt::white) : colour, 2.5);
    // A painter starts without a brush, so the circle of the off state stays hollow.
    if (on)
        painter.setBrush(colour);
    painter.setPen(on ? Qt::NoPen : QPen(colour, 2));
    painter.drawEllipse(circle);
    painter.setPen(line);
    painter.drawLine(QPointF(14, 8.5), QPointF(14, 19.5));
    painter.drawLine(QPointF(8.5, 14), QPointF(19.5, 14));
    // The painter holds the pixmap until it is ended, so this comes before the icon takes its
    // copy.
    painter.end();
    return QIcon(picture);
}

} // namespace

// One width for every label, so the boxes line up, wide enough for the longest title
// ("Featured Organisation Name") within reason.
int IPTCFields::labelWidth() const
{
    // Measured in the same pixel size as fieldLabel() sets; another size would cut titles off or
    // waste room.
    const QFontMetrics metrics(pixelFont(font(), labelPixels));
    // Titles 90 and 150 pixels wide give 152, with 2 to spare; a single one of 90 gives the least,
    // 128, and one of 300 is held to 220.
    int widest = leastLabelWidth;
    for (int column = 0; column < 2; ++column) {
        // Hidden items and groups are left out, so a long title that is not on show does not widen
        // the labels.
        for (const FieldLayout::Item &item : m_layout.column(column)) {
            if (item.visible && !item.isGroup())
                widest = std::max(widest, metrics.horizontalAdvance(item.title.value_or(item.id)) + 2);
        }
    }
    return std::min(widest, mostLabelWidth);
}

// Puts the parts from left to right: template tick, label, the column with the editor, the values
// menu and the append switch.
QWidget *IPTCFields::makeRow(const FieldLayout::Item &item)
{
    const QString field = item.id;
    auto *row = new QWidget(m_columns);
    row->setAccessibleName(field);
    // Lets eventFilter() tell which field the pointer is over, which decides whose values menu
    // shows.
    m_rowOf.insert(row, field);
    row->installEventFilter(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Beside a box of several lines the other parts line up with its top. The caption counts as
    // tall even at one line, since it is still a box and may have the mode picker under it; an
    // unset line count reads as 0 and is centred.
    const bool tall = field == InfoModel::captionField || item.rows.value_or(0) > 1;
    const Qt::Alignment align = tall ? Qt::AlignTop : Qt::AlignVCenter;
    Row parts;

    // Without a set of ticked fields no boxes are made.
    if (m_apply) {
        parts.apply = new QCheckBox(row);
        parts.apply->setAccessibleName(QStringLiteral("Set ") + field);
        // Set before the connection, so showing the first state does not reach the host.
        parts.apply->setChecked(m_apply->contains(field));
        // The handler dereferences m_apply, so these boxes may only exist while it holds a set.
        connect(parts.apply, &QCheckBox::toggled, this, [this, field](bool on) {
            if (on)
                m_apply->insert(field);
            else
                m_apply->remove(field);
            emit applyEdited(*m_apply);
        });
        line->addWidget(parts.apply, 0, align);
    }
    line->addWidget(fieldLabel(item, m_labelWidth, row), 0, align);

    auto *valueColumn = new QWidget(row);
    auto *value = new QVBoxLayout(valueColumn);
    value->setContentsMargins(0, 0, 0, 0);
    value->setSpacing(2);
    value->addWidget(makeEditor(item, parts));
    if (field == InfoModel::captionField && m_captionMode)
        value->addWidget(makeCaptionMode(), 0, Qt::AlignLeft);
    // Has to follow makeEditor(), which fills in parts.line. A Date Created given two or more
    // lines is a box and so gets no date line.
    if (parts.line && field == InfoModel::dateCreatedField)
        value->addWidget(makeDateLine(field, parts));
    line->addWidget(valueColumn, 1);
    parts.valueColumn = valueColumn;
    // Starts hidden and is shown by showValuesMenus(); the button keeps its room while hidden, so
    // the editor does not change width as the pointer passes.
    if (FieldMemory::listOn() && field != dataMiningField) {
        parts.valuesMenu = makeValuesMenu(field, row);
        parts.valuesMenu->hide();
        line->addWidget(parts.valuesMenu, 0, align);
    }

    // The caption is left out because its mode picker already offers replacing, prefixing and
    // appending.
    if (m_append && field != InfoModel::captionField && appendable(field)) {
        parts.append = makeAppendSwitch(field);
        line->addWidget(parts.append, 0, align);
    }
    // The Row is copied into the table, so every part must be in it by now. showAppend() looks the
    // switch up there and gives it its first state and icon, so it comes after.
    m_rows.insert(field, parts);
    showAppend(field);
    return row;
}

// A caption box, a box of the item's lines, the "Data Mining" picker, or one line.
QWidget *IPTCFields::makeEditor(const FieldLayout::Item &item, Row &row)
{
    const QString field = item.id;
    const double t = textSize();
    // Returns early, so the picker is not entered in m_fieldOf and gets no event filter here:
    // focus and key handling pass it by.
    if (field == dataMiningField) {
        row.choice = makeDataMining(field);
        row.editor = row.choice;
        return row.choice;
    }
    // Unset, the caption has 4 lines and other fields 1. A caption set to 1 line is still a box;
    // other fields become one from 2 lines on.
    const int lines = field == InfoModel::captionField ? item.rows.value_or(captionLines) : item.rows.value_or(1);
    if (field == InfoModel::captionField || lines >= 2) {
        row.box = new QPlainTextEdit(m_columns);
        row.box->setFont(pixelFont(row.box->font(), t));
        // The height is fixed, so longer text scrolls: 4 lines at text size 12 give 4 × 1.25 × 12
        // + 2 = 62.
        row.box->setFixedHeight(boxHeight(lines, t));
        row.box->document()->setDocumentMargin(2);
        // Tab walks the fields through the editor's key handling; a Tab it leaves alone
        // (Alt+Tab in the caption, as Option-Tab on the Mac) is typed into the caption.
        row.box->setTabChangesFocus(field != InfoModel::captionField);
        row.box->setAccessibleName(field);
        QPlainTextEdit *box = row.box;
        // textChanged also fires when the program sets the text, so code that shows a value in a
        // box has to block its signals, or the value would come back as typed.
        connect(box, &QPlainTextEdit::textChanged, this, [this, field, box] { edited(field, box->toPlainText()); });
        // Completions in the caption follow its caret.
        if (field == InfoModel::captionField)
            connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this, field] {
                // The caret also moves when a value is shown in a caption without the focus; that
                // must not bring up a list.
                if (field == m_focused)
                    showSuggestions();
            });
        row.editor = box;
    } else {
        row.line = new QLineEdit(m_columns);
        row.line->setFont(pixelFont(row.line->font(), t));
        row.line->setAccessibleName(field);
        LineEditHint::show(*row.line, m_placeholders.value(field));
        // textEdited is sent for the user's typing and not for setText(), so here showing a value
        // needs no blocking.
        connect(row.line, &QLineEdit::textEdited, this, [this, field](const QString &text) { edited(field, text); });
        row.editor = row.line;
    }
    // Every line and box passes here; eventFilter() uses the entry to get from the widget to its
    // field.
    m_fieldOf.insert(row.editor, field);
    row.editor->installEventFilter(this);
    return row.editor;
}

// Under "Date Created", one above the other: the date the text reads as, the button that
// fills it, and whether saving fills an empty one. None beside the field, which keeps the
// whole of its narrow column for the capture time it offers.
QWidget *IPTCFields::makeDateLine(const QString &field, Row &row)
{
    auto *line = new QWidget(m_columns);
    auto *parts = new QVBoxLayout(line);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(2);
    row.parsedDate = new QLabel(line);
    row.parsedDate->setFont(pixelFont(row.parsedDate->font(), labelPixels));
    row.parsedDate->setForegroundRole(QPalette::PlaceholderText);
    parts->addWidget(row.parsedDate);
    row.filler = new QPushButton(line);
    row.filler->setToolTip(fillTip);
    // In a dialog a push button is otherwise picked by Return, which would fill the date while the
    // user means to confirm.
    row.filler->setAutoDefault(false);
    row.filler->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(row.filler, &QPushButton::clicked, this, [this, field] {
        // Looked up at each click, so a filler replaced by setFillers() takes effect without a new
        // row.
        const auto filler = m_fillers.constFind(field);
        if (filler == m_fillers.constEnd() || !filler->value)
            return;
        // No value leaves the field as it is. Otherwise the value is stored first, as showValue()
        // is given just the field and takes the text from m_values.
        if (const std::optional<QString> text = filler->value()) {
            m_values.insert(field, *text);
            showValue(field);
            emit valueFilled(field, *text);
        }
    });
    parts->addWidget(row.filler, 0, Qt::AlignLeft);
    auto *always = new QCheckBox(QStringLiteral("Always fill in"), line);
    always->setAccessibleName(always->text());
    always->setToolTip(alwaysFillTip);
    // An unset preference reads as off. Set before the connection, so that building the row does
    // not write the setting.
    always->setChecked(Defaults::standard().boolValue(InfoModel::fillDateKey).value_or(false));
    connect(always, &QCheckBox::toggled, this,
            [](bool on) { Defaults::standard().setValue(InfoModel::fillDateKey, on); });
    parts->addWidget(always);
    row.fillerLine = line;
    // Hidden at first, as neither the date nor the button has a text yet.
    line->hide();
    return line;
}

QComboBox *IPTCFields::makeDataMining(const QString &field)
{
    auto *choice = new QComboBox(m_columns);
    choice->setAccessibleName(field);
    // The choices' long titles show in the open list; closed, the box is as narrow as the
    // other boxes may be, so it does not widen its column at the other's cost.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(dataMiningLetters);
    // The entry for no choice comes first with empty data, so a field without a value finds it in
    // showChoice().
    choice->addItem(DataMiningChoices::none, QString());
    for (const DataMiningChoices::Choice &term : DataMiningChoices::all())
        choice->addItem(term.label, term.uri);
    // activated is sent when the user chooses, not when the index is set by code.
    connect(choice, &QComboBox::activated, this, [this, field, choice](int index) {
        // Copied out before showChoice() runs, which may remove the very entry that was chosen.
        const QString uri = choice->itemData(index).toString();
        edited(field, uri);
        // Once a known term is picked, this also drops the extra entry of a value from outside the
        // list.
        showChoice(choice, uri);
    });
    return choice;
}

// A value outside the vocabulary is shown as itself and kept.
void IPTCFields::showChoice(QComboBox *choice, const QString &value)
{
    // Removing entries and setting the index would otherwise signal changes the user did not make.
    const QSignalBlocker quiet(choice);
    // The entry for none plus the terms. With 10 terms that is 11, so a foreign value sits at
    // index 11 and whatever stands there from an earlier value is removed first.
    const int known = 1 + int(DataMiningChoices::all().size());
    while (choice->count() > known)
        choice->removeItem(known);
    int at = choice->findData(value);
    if (at < 0) {
        choice->addItem(value, value);
        at = known;
    }
    choice->setCurrentIndex(at);
}

// Dereferences m_captionMode, so it may be called only while a mode is set, as makeRow() checks.
QComboBox *IPTCFields::makeCaptionMode()
{
    m_captionModePicker = new QComboBox(m_columns);
    m_captionModePicker->setAccessibleName(QStringLiteral("Caption mode"));
    m_captionModePicker->setFixedWidth(captionModeWidth);
    for (auto mode : {MetadataTemplate::CaptionMode::replace, MetadataTemplate::CaptionMode::prefix,
                      MetadataTemplate::CaptionMode::append})
        m_captionModePicker->addItem(MetadataTemplate::toString(mode));
    // The index is cast to the mode and back, so the entries above must stand in the order of the
    // enum's values, counted from 0.
    m_captionModePicker->setCurrentIndex(int(*m_captionMode));
    connect(m_captionModePicker, &QComboBox::activated, this, [this](int index) {
        m_captionMode = MetadataTemplate::CaptionMode(index);
        emit captionModeEdited(*m_captionMode);
    });
    return m_captionModePicker;
}

// A field that IPTC does not know cannot be added to; a list field can, even without the
// appendable flag.
bool IPTCFields::appendable(const QString &field) const
{
    const std::optional<IPTC::Field> known = IPTC::field(field);
    return known && (known->appendable || known->isList());
}

QToolButton *IPTCFields::makeAppendSwitch(const QString &field)
{
    auto *toggle = new QToolButton(m_columns);
    toggle->setAutoRaise(true);
    toggle->setCheckable(true);
    toggle->setIconSize(QSize(14, 14));
    toggle->setAccessibleName(QStringLiteral("Add to what the photo already has"));
    // On `toggled`, not `clicked`: a screen reader's toggle changes the switch with no click.
    connect(toggle, &QToolButton::toggled, this, [this, field] {
        if (!m_append->remove(field))
            m_append->insert(field);
        showAppend(field);
        emit appendEdited(*m_append);
    });
    return toggle;
}

void IPTCFields::showAppend(const QString &field)
{
    // A field without a row yields an empty Row and so a null switch, and the call does nothing.
    QToolButton *toggle = m_rows.value(field).append;
    if (!toggle || !m_append)
        return;
    const bool on = m_append->contains(field);
    // Without this, setChecked() would send toggled, and its handler would turn the field's
    // membership over again.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
    // Drawn anew each time, because the picture depends on both the state and the current palette.
    toggle->setIcon(appendIcon(on, palette()));
    toggle->setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    toggle->setToolTip(on ? QStringLiteral("Adds to what the photo already has (click to replace instead)")
                          : QStringLiteral("Replaces what the photo has (click to add to it instead)"));
}
