/*
 * Shows one batch and writes the user's choices for it into IngestModel under the batch's key. The
 * constructor builds three rows of widgets, and showBatch() fills them and decides which are
 * visible. The block keeps no choice of its own: chooseFolder() and setNote() store it in the
 * model, and the next showBatch() reads it back from there.
 */
#include "Korvelo/IngestWindow/Wizard/BatchBlock.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Platform/Settings/Defaults.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QLabel *captionLabel(const QWidget &owner)
{
    auto *label = new QLabel;
    // Owner and folder names are shown literally; with QLabel's automatic format, a name that
    // looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true); // a day of many photographers' cameras names them all
    label->setFont(PMFonts::caption(owner.font()));
    label->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    return label;
}

// Constructing the layout with its widget installs it there and hands over ownership, so callers
// use the returned pointer only to add items.
QHBoxLayout *row(QWidget *owner, int spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The notes given to earlier batches, newest first; none when the stored value is not a
// list of texts.
QStringList recentNotes()
{
    return Defaults::standard().stringListValue(IngestModel::Keys::batchNotesRecent).value_or(QStringList());
}

QString placeholder(const IngestModel &model)
{
    const bool wedding = model.forWedding();
    return wedding ? QStringLiteral("What was it? (Getting ready, Ceremony…)")
                   : QStringLiteral("What was it? (Keynote, Breakout…)");
}

} // namespace

BatchBlock::BatchBlock(IngestModel &model, const QString &key, QWidget *parent)
    : QWidget(parent), m_model(model), m_key(key)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(titleRow());
    layout->addWidget(controlRow());
    layout->addWidget(carryingOnRow());
}

QWidget *BatchBlock::titleRow()
{
    auto *title = new QWidget;
    auto *layout = row(title, 8);
    m_day = new QLabel;
    m_day->setTextFormat(Qt::PlainText);
    m_day->setFont(PMFonts::semibold(font()));
    m_owner = captionLabel(*this);
    layout->addWidget(m_day);
    layout->addWidget(m_owner);
    layout->addStretch();
    return title;
}

QWidget *BatchBlock::controlRow()
{
    auto *controls = new QWidget;
    auto *layout = row(controls, 8);
    m_into = new QLabel;
    m_into->setTextFormat(Qt::PlainText);
    m_into->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    m_picker = new QComboBox;
    m_picker->setAccessibleName(QStringLiteral("Batch folder"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated() fires only when the user picks an entry, so filling the picker from the model
    // does not write a choice back.
    connect(m_picker, &QComboBox::activated, this, &BatchBlock::chooseFolder);
    m_note = new QLineEdit;
    m_note->setAccessibleName(QStringLiteral("Batch note"));
    // textEdited() is not emitted by setText(), so showNote() can fill the field without storing
    // the note again.
    connect(m_note, &QLineEdit::textEdited, this, &BatchBlock::setNote);
    m_recent = new QToolButton;
    m_recent->setText(QStringLiteral("Recent"));
    m_recent->setAccessibleName(QStringLiteral("Recent"));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is passed as the menu's parent.
    // fillRecent() refills this same menu at each redraw.
    m_recent->setMenu(new QMenu(m_recent));
    layout->addWidget(m_into);
    layout->addWidget(m_picker);
    layout->addWidget(m_note, 1);
    layout->addWidget(m_recent);
    layout->addStretch();
    return controls;
}

QWidget *BatchBlock::carryingOnRow()
{
    m_carryingOn = new QWidget;
    auto *layout = row(m_carryingOn, 4);
    auto *icon = new QLabel;
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("edit-redo")).pixmap(12, 12));
    m_carryingOnText = captionLabel(*this);
    layout->addWidget(icon);
    layout->addWidget(m_carryingOnText, 1);
    return m_carryingOn;
}

void BatchBlock::showBatch(const BatchSummary::Batch &batch)
{
    m_day->setText(ShownText::visible(batch.day));
    m_owner->setText(ShownText::visible(batch.owner));
    setAccessibleName(m_day->text() + QStringLiteral(", ") + m_owner->text());
    // Choices are open only before a run. While it runs and after it finished, the plain "Batch …"
    // label takes the picker's place.
    const bool editable = !m_model.isRunning() && !m_model.isFinished();
    m_into->setText(QStringLiteral("Batch ") + ShownText::visible(batch.into));
    m_into->setVisible(!editable);
    m_picker->setVisible(editable);
    if (editable)
        fillPicker(batch.next);
    // A note goes only with a new batch, so the field and the recent notes disappear once an
    // existing folder is the target.
    const bool newBatch = editable && !m_model.existingTarget(m_key);
    m_note->setVisible(newBatch);
    if (newBatch)
        showNote();
    const QStringList recent = recentNotes();
    m_recent->setVisible(newBatch && !recent.isEmpty());
    fillRecent(recent);
    m_carryingOn->setVisible(carriesOn());
    // Without an unfinished batch the old text stays in the label, but carriesOn() is then false
    // and the row is hidden.
    if (const auto unfinished = m_model.unfinishedBatch(m_key))
        m_carryingOnText->setText(QStringLiteral("Carrying on ") + ShownText::visible(*unfinished)
                                  + QStringLiteral(": the last ingest into it was stopped part-way."));
}

// The folders are listed from the project's drives at each redraw, so a batch folder
// made or removed meanwhile shows.
void BatchBlock::fillPicker(const QString &next)
{
    // Clearing and refilling moves the current index; the blocker keeps those steps from being
    // signalled to anyone listening to the picker.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    m_picker->addItem(QStringLiteral("New batch ") + next, QString());
    // The visible text goes through ShownText, while the item's data keeps the name as the model
    // gave it. chooseFolder() stores the data, never the shown text.
    for (const QString &name : m_model.existingBatches(m_key))
        m_picker->addItem(QStringLiteral("Add to ") + ShownText::visible(name), name);
    // No target selects the first entry, the new batch. With the folders 01 and 02 listed and 02
    // as target, the index is 2.
    m_picker->setCurrentIndex(m_picker->findData(m_model.existingTarget(m_key).value_or(QString())));
}

// The field keeps its cursor while the user types: its text is set only when the model's
// note differs.
void BatchBlock::showNote()
{
    m_note->setPlaceholderText(placeholder(m_model));
    const QString note = m_model.batchNotes().value(m_key);
    if (m_note->text() != note)
        m_note->setText(note);
}

void BatchBlock::fillRecent(const QStringList &notes)
{
    QMenu *menu = m_recent->menu();
    menu->clear();
    for (const QString &note : notes) {
        QString title = ShownText::visible(note);
        // A single & in a menu title marks a shortcut letter and would vanish, so "Bride & Groom"
        // is written with two. The action captures the unchanged note, so the doubling never
        // reaches the model.
        menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")), this, [this, note] { setNote(note); });
    }
}

void BatchBlock::chooseFolder(int index)
{
    IngestModel::TextMap targets = m_model.batchTarget();
    // The whole map is copied and set back with this one entry changed, so other batches keep
    // theirs. Picking "New batch" stores an empty name instead of removing the key, and
    // carriesOn() therefore still sees a choice.
    targets.insert(m_key, m_picker->itemData(index).toString());
    m_model.setBatchTarget(targets); // replans at once
}

void BatchBlock::setNote(const QString &note)
{
    IngestModel::TextMap notes = m_model.batchNotes();
    notes.insert(m_key, note);
    m_model.setBatchNotes(notes); // replans once the typing pauses
}

// Only while the batch goes back into the folder a stopped ingest began, and the user has
// not chosen anything for it.
bool BatchBlock::carriesOn() const
{
    if (m_model.isRunning() || m_model.isFinished() || m_model.batchTarget().contains(m_key))
        return false;
    const auto unfinished = m_model.unfinishedBatch(m_key);
    // Two empty optionals compare equal, so the unfinished batch has to be tested first; otherwise
    // a batch with neither would count as carrying on.
    return unfinished && m_model.existingTarget(m_key) == unfinished;
}
