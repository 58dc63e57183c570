#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/KeyboardShortcuts/DesktopKeys.h"
#include "Korvelo/KeyboardShortcuts/KeyRecorder.h"
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Platform/Settings/Defaults.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The shortcut buttons' tint, by their "tint" property: the accent colour while recorded,
// orange while the command has an override.
constexpr const char *tintProperty = "tint";
const QString accentTint = QStringLiteral("accent");
const QString orangeTint = QStringLiteral("orange");

QString tintStyle()
{
    const QColor orange = SystemColors::orange();
    return QStringLiteral("QPushButton[tint=\"accent\"] { color: palette(highlighted-text); background: palette(highlight);"
                          " border: 1px solid palette(highlight); border-radius: 5px; padding: 3px 8px; }"
                          "QPushButton[tint=\"orange\"] { color: %1; border: 1px solid %1; border-radius: 5px;"
                          " padding: 3px 8px; background: rgba(%2, %3, %4, 40); }")
        .arg(orange.name())
        .arg(orange.red())
        .arg(orange.green())
        .arg(orange.blue());
}

void setTint(QPushButton &button, const QString &tint)
{
    if (button.property(tintProperty).toString() == tint)
        return;
    button.setProperty(tintProperty, tint);
    button.style()->unpolish(&button);
    button.style()->polish(&button);
}

QFont captionFont(const QWidget &widget)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// A small grey line that explains.
QLabel *captionLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(captionFont(*parent));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    label->setAccessibleName(name);
    return label;
}

void paintOrange(QLabel &label)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, SystemColors::orange());
    label.setPalette(palette);
}

QPushButton *button(const QString &title, QWidget *parent)
{
    auto *made = new QPushButton(title, parent);
    made->setAccessibleName(title);
    made->setAutoDefault(false);
    return made;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

// The sets row's two fields grow to 180 points each before the gap between them does and,
// on a narrow page, share what room is left rather than lie over the buttons beside them.
constexpr int fieldStretch = 16;

void shareRoom(QWidget *field)
{
    field->setMinimumWidth(100);
    field->setMaximumWidth(180);
}

void storeSets(const QMap<QString, QVariantMap> &named)
{
    QVariantMap sets;
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        sets.insert(it.key(), it.value());
    Defaults::standard().setValue(MenuShortcuts::setsSetting, sets);
}

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// Shows a row's desktop mark, saying why, while its shortcut is one the desktop takes.
void showDesktopUse(QLabel &mark, const std::optional<MenuShortcuts::Key> &key)
{
    const QKeySequence laid = key ? key->sequence() : QKeySequence();
    const std::optional<QString> use = laid.isEmpty() ? std::nullopt : DesktopKeys::use(laid[0]);
    const QString why = use ? KeyboardShortcutsView::tr("The desktop usually takes %1 for itself (%2): Korvelo may never see it.")
                                  .arg(key->text(), *use)
                            : QString();
    mark.setVisible(use.has_value());
    mark.setToolTip(why);
    mark.setAccessibleDescription(why);
}

} // namespace

KeyboardShortcutsView::KeyboardShortcutsView(QMenuBar *menu, std::function<void()> close, bool showsDone, QWidget *parent)
    : QWidget(parent)
    , m_menu(menu)
    , m_close(std::move(close))
    , m_showsDone(showsDone)
{
    setAccessibleName(tr("Keyboard Shortcuts"));
    setStyleSheet(tintStyle());
    m_noteLabel = new QLabel(this);
    m_noteLabel->setAccessibleName(tr("Note"));
    paintOrange(*m_noteLabel);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->hide();
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(searchRow());
    layout->addWidget(commandList(), 1);
    layout->addWidget(captionLabel(desktopKeysText(), tr("Desktop keys"), this));
    layout->addWidget(m_noteLabel);
    layout->addWidget(divider);
    layout->addWidget(setsRow());
    layout->addWidget(bottomRow());
    refresh();
}

KeyboardShortcutsView::~KeyboardShortcutsView() = default;

QString KeyboardShortcutsView::help()
{
    return tr("Click a shortcut, then press the new keys (with Ctrl, Alt or Meta). Backspace removes it, Esc cancels.");
}

QString KeyboardShortcutsView::singleKeyNote()
{
    return tr("Add Ctrl, Alt or Meta: single keys are kept for culling.");
}

QString KeyboardShortcutsView::desktopKeysText()
{
    return tr("Korvelo's own shortcuts leave Super (Meta) to the desktop: star ratings are Alt with a digit, selecting "
              "by color class Ctrl+Alt+Shift with a digit. %1 marks a shortcut the desktop (GNOME, KDE Plasma, Xfce) "
              "usually keeps for itself, such as Super with any key, Alt+Tab, Alt+F4, Ctrl+Alt+T or Ctrl+Alt with "
              "an arrow.")
        .arg(desktopMark());
}

QString KeyboardShortcutsView::desktopMark()
{
    return tr("⚠ Desktop key");
}

QWidget *KeyboardShortcutsView::searchRow()
{
    auto *row = new QWidget(this);
    QHBoxLayout *layout = rowLayout(row);
    m_search = new QLineEdit(row);
    m_search->setPlaceholderText(tr("Search commands"));
    m_search->setAccessibleName(tr("Search commands"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(260);
    connect(m_search, &QLineEdit::textChanged, this, &KeyboardShortcutsView::refresh);
    QLabel *helpLabel = captionLabel(help(), help(), row);
    layout->addWidget(m_search);
    layout->addStretch(1);
    layout->addWidget(helpLabel);
    return row;
}

QWidget *KeyboardShortcutsView::commandList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(tr("Commands"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(320);
    m_rowsHolder = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(8, 6, 8, 6);
    m_rowsLayout->setSpacing(4);
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsHolder);
    return scroll;
}

QWidget *KeyboardShortcutsView::setsRow()
{
    auto *row = new QWidget(this);
    QHBoxLayout *layout = rowLayout(row);
    m_chosenSet = new QComboBox(row);
    m_chosenSet->setAccessibleName(tr("Saved sets"));
    shareRoom(m_chosenSet);
    m_useSet = button(tr("Use This Set"), row);
    m_deleteSet = button(tr("Delete"), row);
    m_setName = new QLineEdit(row);
    m_setName->setPlaceholderText(tr("Name, e.g. Captioning"));
    m_setName->setAccessibleName(tr("Set name"));
    shareRoom(m_setName);
    m_saveSet = button(tr("Save as Set"), row);
    showSaveSet(QString());

    connect(m_chosenSet, &QComboBox::currentIndexChanged, this, [this] {
        m_chosen = m_chosenSet->currentData().toString();
        refreshSets();
    });
    connect(m_setName, &QLineEdit::textChanged, this,
            [this](const QString &name) { showSaveSet(name); });
    connect(m_useSet, &QPushButton::clicked, this, &KeyboardShortcutsView::useSet);
    connect(m_deleteSet, &QPushButton::clicked, this, &KeyboardShortcutsView::deleteSet);
    connect(m_saveSet, &QPushButton::clicked, this, &KeyboardShortcutsView::saveSet);

    layout->addWidget(new QLabel(tr("Saved sets:"), row));
    layout->addWidget(m_chosenSet, fieldStretch);
    layout->addWidget(m_useSet);
    layout->addWidget(m_deleteSet);
    layout->addStretch(1);
    layout->addWidget(m_setName, fieldStretch);
    layout->addWidget(m_saveSet);
    return row;
}

QWidget *KeyboardShortcutsView::bottomRow()
{
    auto *row = new QWidget(this);
    QHBoxLayout *layout = rowLayout(row);
    QPushButton *resetAllButton = button(tr("Reset All to Korvelo's"), row);
    connect(resetAllButton, &QPushButton::clicked, this, &KeyboardShortcutsView::resetAll);
    layout->addWidget(resetAllButton);
    layout->addStretch(1);
    if (m_showsDone) {
        m_done = button(tr("Done"), row);
        m_done->setDefault(true);
        connect(m_done, &QPushButton::clicked, this, &KeyboardShortcutsView::done);
        layout->addWidget(m_done);
    }
    return row;
}

KeyboardShortcutsView::Row KeyboardShortcutsView::makeRow(const QString &path)
{
    Row row{path, new QWidget(m_rowsHolder)};
    QHBoxLayout *layout = rowLayout(row.widget);
    auto *title = new MiddleElidedLabel(path, row.widget);
    title->setAccessibleName(path);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.reset = new QPushButton(tr("Reset"), row.widget);
    row.reset->setAccessibleName(tr("Reset %1").arg(path));
    row.reset->setFlat(true);
    row.reset->setCursor(Qt::PointingHandCursor);
    row.reset->setFont(captionFont(*this));
    QPalette linkPalette = row.reset->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    row.reset->setPalette(linkPalette);
    row.reset->setAutoDefault(false);
    row.desktop = new QLabel(desktopMark(), row.widget);
    row.desktop->setAccessibleName(tr("Desktop key of %1").arg(path));
    row.desktop->setFont(captionFont(*this));
    paintOrange(*row.desktop);
    row.desktop->hide();
    row.shortcut = new QPushButton(row.widget);
    row.shortcut->setAccessibleName(tr("Shortcut of %1").arg(path));
    row.shortcut->setMinimumWidth(90);
    row.shortcut->setAutoDefault(false);
    // Keys belong to the recorder, not to a focused button.
    row.shortcut->setFocusPolicy(Qt::NoFocus);
    connect(row.reset, &QPushButton::clicked, this, [this, path] {
        MenuShortcuts::reset(m_menu, path);
        refresh();
    });
    connect(row.shortcut, &QPushButton::clicked, this, [this, path] { startRecording(path); });
    layout->addWidget(title, 1);
    layout->addWidget(row.reset);
    layout->addWidget(row.desktop);
    layout->addWidget(row.shortcut);
    return row;
}

void KeyboardShortcutsView::rebuildRows(const QStringList &paths)
{
    for (const Row &row : std::as_const(m_rows))
        delete row.widget;
    m_rows.clear();
    for (const QString &path : paths) {
        m_rows.append(makeRow(path));
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, m_rows.last().widget);
    }
}

void KeyboardShortcutsView::refresh()
{
    QStringList paths;
    for (const MenuShortcuts::Command &command : MenuShortcuts::items(m_menu))
        paths.append(command.path);
    QStringList shown;
    for (const Row &row : std::as_const(m_rows))
        shown.append(row.path);
    if (paths != shown)
        rebuildRows(paths);

    const QVariantMap overrides = MenuShortcuts::overrides();
    const QString search = m_search->text();
    for (const Row &row : std::as_const(m_rows)) {
        row.widget->setVisible(search.isEmpty() || row.path.contains(search, Qt::CaseInsensitive));
        const bool overridden = overrides.contains(row.path);
        row.reset->setVisible(overridden);
        const bool recorded = m_recording == row.path;
        const std::optional<MenuShortcuts::Key> key = MenuShortcuts::shortcut(m_menu, row.path);
        row.shortcut->setText(recorded ? tr("Type the keys…") : key ? key->text() : QStringLiteral("–"));
        setTint(*row.shortcut, recorded ? accentTint : overridden ? orangeTint : QString());
        showDesktopUse(*row.desktop, recorded ? std::nullopt : key);
    }
    refreshSets();
}

void KeyboardShortcutsView::refreshSets()
{
    const QSignalBlocker quiet(m_chosenSet);
    m_chosenSet->clear();
    m_chosenSet->addItem(tr("Choose…"), QString());
    for (const QString &name : MenuShortcuts::sets().keys())
        m_chosenSet->addItem(name, name);
    // A chosen set that is gone shows as none chosen, and stays chosen for Use, which
    // then does nothing.
    m_chosenSet->setCurrentIndex(std::max(0, m_chosenSet->findData(m_chosen)));
    for (QPushButton *button : {m_useSet, m_deleteSet})
        GreyedReason::enable(*button, !m_chosen.isEmpty(), tr("Choose a saved set first."));
}

void KeyboardShortcutsView::showSaveSet(const QString &name)
{
    GreyedReason::enable(*m_saveSet, !name.trimmed().isEmpty(), tr("Type a name for the set first."));
}

void KeyboardShortcutsView::startRecording(const QString &path)
{
    stopRecording();
    m_recording = path;
    setNote(std::nullopt);
    m_monitor = std::make_unique<KeyRecorder>([this](const QKeyEvent &event) { keyDown(event); });
    refresh();
}

void KeyboardShortcutsView::stopRecording()
{
    m_monitor.reset();
    if (!m_recording)
        return;
    m_recording.reset();
    refresh();
}

void KeyboardShortcutsView::keyDown(const QKeyEvent &event)
{
    const QString path = *m_recording;
    constexpr Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.key() == Qt::Key_Escape) {
        stopRecording();
        return;
    }
    if (event.key() == Qt::Key_Backspace && !(event.modifiers() & (chord | Qt::ShiftModifier))) {
        MenuShortcuts::set(m_menu, path, std::nullopt);
        stopRecording();
        return;
    }
    if (!(event.modifiers() & chord)) {
        setNote(singleKeyNote());
        return;
    }
    const std::optional<MenuShortcuts::Key> key = MenuShortcuts::Key::fromCombination(event.keyCombination());
    if (!key)
        return;
    if (const std::optional<QString> taken = MenuShortcuts::set(m_menu, path, key))
        setNote(key->text() + tr(" was on ") + quoted(*taken) + tr("; that one has no shortcut now."));
    stopRecording();
}

void KeyboardShortcutsView::setNote(std::optional<QString> note)
{
    m_note = std::move(note);
    m_noteLabel->setText(m_note.value_or(QString()));
    m_noteLabel->setVisible(m_note.has_value());
}

void KeyboardShortcutsView::useSet()
{
    const QMap<QString, QVariantMap> sets = MenuShortcuts::sets();
    if (!sets.contains(m_chosen))
        return;
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, sets.value(m_chosen));
    MenuShortcuts::apply(m_menu);
    setNote(tr("Using ") + quoted(m_chosen) + QStringLiteral("."));
    refresh();
}

void KeyboardShortcutsView::deleteSet()
{
    QMap<QString, QVariantMap> sets = MenuShortcuts::sets();
    sets.remove(m_chosen);
    storeSets(sets);
    m_chosen.clear();
    refresh();
}

void KeyboardShortcutsView::saveSet()
{
    const QString name = m_setName->text().trimmed();
    if (name.isEmpty())
        return;
    QMap<QString, QVariantMap> sets = MenuShortcuts::sets();
    sets.insert(name, MenuShortcuts::overrides());
    storeSets(sets);
    m_chosen = name;
    m_setName->clear();
    setNote(tr("Saved ") + quoted(name) + QStringLiteral("."));
    refresh();
}

void KeyboardShortcutsView::resetAll()
{
    Defaults::standard().setValue(MenuShortcuts::overridesSetting, QVariantMap());
    MenuShortcuts::apply(m_menu);
    setNote(std::nullopt);
    refresh();
}

void KeyboardShortcutsView::done()
{
    stopRecording();
    if (m_close)
        m_close();
}

void KeyboardShortcutsView::keyPressEvent(QKeyEvent *event)
{
    // Return presses Done, as a window's default button, when no field took it.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_done && returnKey && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeyboardShortcutsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void KeyboardShortcutsView::hideEvent(QHideEvent *event)
{
    stopRecording();
    QWidget::hideEvent(event);
}
