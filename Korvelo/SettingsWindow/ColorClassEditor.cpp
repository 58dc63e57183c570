/*
 * Edits two lists owned by the settings window, class names and colour choices, through eight rows
 * of widgets. Typing in a name field writes straight into the name list, while pick() and
 * usePM6Colours() change the lists first and then call refresh(), which copies them back into the
 * widgets. showNotes() runs after each of these, and when the synchronise setting changes. Nothing
 * typed or picked takes effect until save(), which stores the names and puts names and colours in
 * force. Both lists must outlive the editor and hold eight entries.
 */
#include "Korvelo/SettingsWindow/ColorClassEditor.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Spaces and tabs only: a name's line ends are the user's.
QString trimmed(const QString &name)
{
    // `start` and `end` bound the part kept, `end` being one past it. For a tab, "Red" and a
    // space, `start` stops at 1 and `end` at 4, so three characters remain. A name of blanks alone
    // moves `start` up to `end` and gives an empty text.
    qsizetype start = 0;
    qsizetype end = name.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(name.at(start)))
        ++start;
    while (end > start && blank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

// Compares the whole name, so "Red carpet" is not a colour name even when "Red" is a choice. The
// caller trims first.
bool isColourName(const QString &name)
{
    for (const ColorClassSwatches::Choice &choice : ColorClassSwatches::choices()) {
        if (choice.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QIcon swatchIcon(int rgb, QSize size, qreal ratio)
{
    return QIcon(QPixmap::fromImage(ColorClassSwatches::swatchImage(rgb, size, ratio)));
}

} // namespace

ColorClassEditor::ColorClassEditor(QStringList &names, QList<int> &colours, QWidget *parent)
    : QGroupBox(tr("Color Classes"), parent)
    , m_state(names)
    , m_colours(colours)
    , m_save(new QPushButton(tr("Save Color Classes")))
    , m_pm6(new QPushButton(tr("Photo Mechanic® Colours")))
{
    setAccessibleName(title());
    QFormLayout *form = SettingsControls::form(this);
    // A row of no height gives the anchor a widget of its own at the top of the form.
    auto *top = new QWidget;
    top->setFixedHeight(0);
    SettingMark::anchor(top, QStringLiteral("classes"));
    form->addRow(top);

    const qreal ratio = devicePixelRatioF();
    for (int index = 0; index < 8; ++index) {
        const int number = index + 1;
        auto *swatch = new QToolButton;
        swatch->setAutoRaise(true);
        swatch->setPopupMode(QToolButton::InstantPopup);
        swatch->setIconSize(QSize(26, 14));
        swatch->setToolTip(tr("Class %1's colour (key %1).").arg(number));
        swatch->setAccessibleName(tr("Class %1 colour").arg(number));
        auto *menu = new QMenu(swatch);
        for (int choice = 0; choice < ColorClassSwatches::choices().size(); ++choice) {
            const ColorClassSwatches::Choice &offered = ColorClassSwatches::choices().at(choice);
            QAction *item = menu->addAction(swatchIcon(offered.rgb, QSize(18, 11), ratio), offered.name);
            // Both numbers are captured by value, since the loops are long over when an item is
            // chosen.
            connect(item, &QAction::triggered, this, [this, index, choice] { pick(index, choice); });
        }
        swatch->setMenu(menu);

        auto *name = new QLineEdit;
        name->setAccessibleName(tr("Class %1 name").arg(number));
        // textEdited comes only from the user's typing, not from setText(), so refresh() can fill
        // the field without writing back here. The text is kept untrimmed.
        connect(name, &QLineEdit::textEdited, this, [this, index](const QString &text) {
            m_state[index] = text;
            showNotes();
        });
        auto *note = SettingsControls::caption(tr("white in Lightroom"));
        note->setToolTip(tr("Lightroom colours a label only when it's called Red, Yellow, Green, Blue or Purple; other "
                            "names show as a white label there."));

        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(swatch);
        line->addWidget(new QLabel(QString::number(number)));
        line->addWidget(name, 1);
        line->addWidget(note);
        form->addRow(row);
        // One append to each list per turn keeps position `index` the same class in all three;
        // refresh() and showNotes() rely on it.
        m_swatches.append(swatch);
        m_names.append(name);
        m_notes.append(note);
    }
    form->addRow(SettingsControls::caption(
        tr("Choose each class's colour from the swatch, and its name beside it. Key 1 gives class 1, and so on. The name "
           "is what Lightroom and other apps see, as the photo's label: Lightroom shows Red, Yellow, Green, Blue and "
           "Purple in colour.")));
    QCheckBox *sync = SettingsControls::toggle(tr("Synchronize Color Class with IPTC/XMP Label"), syncKey, true);
    form->addRow(sync);
    // The notes depend on this setting as well as on the names, so they follow it wherever it is
    // changed.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key == syncKey)
            showNotes();
    });

    m_save->setAccessibleName(m_save->text());
    m_pm6->setAccessibleName(m_pm6->text());
    m_pm6->setToolTip(tr("Puts back the usual colours and names (save to keep them)."));
    connect(m_save, &QPushButton::clicked, this, &ColorClassEditor::save);
    connect(m_pm6, &QPushButton::clicked, this, &ColorClassEditor::usePM6Colours);
    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_pm6);
    buttonRow->addStretch();
    form->addRow(buttons);
    refresh();
}

// `index` must be 0 to 7 and `choice` a position in choices(), as neither is checked here.
void ColorClassEditor::pick(int index, int choice)
{
    // The name is judged trimmed and without regard to case: with "Red" among the choices, " RED "
    // is replaced by the new colour's name, but "Winner" stays.
    const QString name = trimmed(m_state.at(index));
    if (name.isEmpty() || isColourName(name))
        m_state[index] = ColorClassSwatches::choices().at(choice).name;
    m_colours[index] = choice;
    refresh();
}

void ColorClassEditor::save()
{
    Defaults::standard().setValue(QStringLiteral("colorClassNames"), m_state);
    // Read afresh, because the toggle's setting is kept apart from the page state this method
    // saves.
    const bool sync = DefaultsBinding::read(syncKey, true).toBool();
    ColorClasses::setCurrent(ColorClasses(m_state, sync));
    // The page state holds positions in choices(), but the swatches take real colours.
    // QColor::fromRgb ignores the alpha bits of a QRgb, so each colour comes out opaque.
    QList<QColor> colours;
    for (int choice : m_colours)
        colours.append(QColor::fromRgb(QRgb(ColorClassSwatches::choices().at(choice).rgb)));
    ColorClassSwatches::setSwatches(colours);
}

void ColorClassEditor::usePM6Colours()
{
    // Class 1 takes choice 0, class 2 choice 1, and so on to class 8 with choice 7. Both
    // assignments go through the references, so they replace the window's own lists.
    m_colours = {0, 1, 2, 3, 4, 5, 6, 7};
    m_state = ColorClasses::pm6Qel().names();
    refresh();
}

void ColorClassEditor::refresh()
{
    const qreal ratio = devicePixelRatioF();
    for (int index = 0; index < 8; ++index) {
        const int rgb = ColorClassSwatches::choices().at(m_colours.at(index)).rgb;
        m_swatches.at(index)->setIcon(swatchIcon(rgb, QSize(26, 14), ratio));
        // setText() moves the cursor to the end and drops the undo history, so a field that
        // already shows the right text is left alone.
        if (m_names.at(index)->text() != m_state.at(index))
            m_names.at(index)->setText(m_state.at(index));
    }
    showNotes();
}

bool ColorClassEditor::notesWhite(int index) const
{
    // isHidden() tells whether the note itself was hidden, so the answer holds even while the page
    // is not on screen; isVisible() would then say no for every note.
    return !m_notes.at(index)->isHidden();
}

void ColorClassEditor::showNotes()
{
    const bool sync = DefaultsBinding::read(syncKey, true).toBool();
    for (int index = 0; index < 8; ++index) {
        // The name is lowered before the lookup, so lightroomNames() has to hold lower-case names.
        // With synchronising on, "Red " is looked up as "red"; a name not in that set shows the
        // note. With it off, every note is hidden.
        const QString name = trimmed(m_state.at(index)).toLower();
        m_notes.at(index)->setHidden(!sync || ColorClassSwatches::lightroomNames().contains(name));
    }
}
