/*
 * Builds the window's header, field area and button rows, and connects them to the model. The
 * model holds the values: edits in the fields and cull pickers go to it, and its change signals
 * refresh the widgets, so the button actions work on the model rather than on the widgets.
 * Stepping to another photo comes back as kChanged, which renews the header and the picture, while
 * field and cull values arrive through their own signals. The constructor builds the parts, then
 * connects, fills and places them; the model is held by reference and must outlive the view.
 */
#include "Korvelo/MetadataWindows/Info/InfoView.h"

#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/MetadataWindows/CullPrefsRow.h"
#include "Korvelo/MetadataWindows/EditEndingClicks.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/Info/PhotoDivider.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int margin = 10;
constexpr int fieldsMargin = 14;

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// ctrl(Qt::Key_C, Qt::ShiftModifier) gives Ctrl+Shift+C; on macOS Qt takes ControlModifier as the
// Command key.
QKeySequence ctrl(int key, Qt::KeyboardModifiers more = {})
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, Qt::Key(key)));
}

} // namespace

InfoView::InfoView(InfoModel &model, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_close(std::move(close))
{
    setAccessibleName(QStringLiteral("Metadata (IPTC) Info"));
    new EditEndingClicks(this);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeHeader());
    stack->addWidget(rule(this));

    // The parts inside have no layout: placeContent sets their geometry, and the event filter runs
    // it again when this area's size changes.
    m_content = new QWidget(this);
    m_content->installEventFilter(this);
    m_scroll = new QScrollArea(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto *margins = new QWidget;
    auto *around = new QVBoxLayout(margins);
    around->setContentsMargins(fieldsMargin, fieldsMargin, fieldsMargin, fieldsMargin);
    m_fields = new IPTCFields(FieldLayout::Kind::Info, margins);
    // The context is looked up at each call, so it belongs to the photo shown then and not to the
    // one shown at construction.
    m_fields->setCodeContext([this] { return m_model.context(m_model.shown().index); });
    around->addWidget(m_fields);
    around->addStretch(1);
    m_scroll->setWidget(margins);
    m_middleBacking = new QWidget(m_content);
    m_middleBacking->setAutoFillBackground(true);
    m_pane = makePhotoPane();
    m_before = new PhotoDivider(-1, m_content);
    m_after = new PhotoDivider(+1, m_content);
    wireDivider(m_before);
    wireDivider(m_after);
    stack->addWidget(m_content, 1);

    stack->addWidget(rule(this));
    stack->addWidget(makeButtons());
    // Comes after the parts exist, since the connections use m_fields and m_cull directly;
    // placeContent runs last as it moves the scroll area, pane, backing and both handles.
    wire();
    m_fields->setValues(m_model.values());
    m_cull->setChoice(m_model.cull());
    showHeader();
    loadPreview();
    placeContent();
}

InfoView::~InfoView() = default;

QWidget *InfoView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(12);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new QLabel(header);
    QFont headline = m_name->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_name->setFont(headline);
    m_position = new QLabel(header);
    m_position->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(m_name);
    names->addWidget(m_position);
    row->addLayout(names);
    row->addStretch(1);
    m_cull = new CullPrefsRow(header);
    row->addWidget(m_cull);
    return header;
}

// Keeps the button in m_buttons so button() can find it by title; the two menus in the second row
// are added directly and can't be found that way.
void InfoView::addButton(QLayout *row, const QString &title, const QKeySequence &key, const QString &help,
                         std::function<void()> action)
{
    auto *button = new MacButton({title, key, help, std::move(action)}, this);
    m_buttons.append(button);
    row->addWidget(button);
}

QWidget *InfoView::makeButtons()
{
    auto *area = new QWidget(this);
    auto *rows = new QVBoxLayout(area);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(8);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);

    // The actions capture m by reference, which binds them to the model itself and not to this
    // local name, so they stay valid after makeButtons returns.
    InfoModel &m = m_model;
    const QKeySequence copyKey = ctrl(Qt::Key_C, Qt::ShiftModifier);
    const QKeySequence pasteKey = ctrl(Qt::Key_V, Qt::ShiftModifier);
    const QKeySequence previousKey = ctrl(Qt::Key_BracketLeft, Qt::ShiftModifier);
    const QKeySequence nextKey = ctrl(Qt::Key_BracketRight, Qt::ShiftModifier);
    addButton(first, QStringLiteral("◀ Save & Previous"), ctrl(Qt::Key_BracketLeft), {}, [&m] { m.go(-1, true); });
    addButton(first, QStringLiteral("Copy"), copyKey,
              MacButton::helpWithKey(QStringLiteral("Copies every field of this photo"), copyKey), [this] { copyFields(); });
    addButton(first, QStringLiteral("Paste"), pasteKey,
              MacButton::helpWithKey(QStringLiteral("Puts the copied fields into this photo; Save & Next saves them"), pasteKey),
              [this] { pasteFields(); });
    addButton(first, QStringLiteral("Save & Next ▶"), ctrl(Qt::Key_BracketRight), {}, [&m] { m.go(+1, true); });
    // Checked once, while the window is built: an upload function set on the model later brings no
    // button.
    if (m.upload)
        addButton(first, QStringLiteral("Save, Upload & Next ▶"), {},
                  QStringLiteral("Saves this photo, sends it with File › FTP Photos As…'s chosen connection, and goes to "
                                 "the next"),
                  [&m] {
                      // The commit comes first so the upload follows the save, and the index is
                      // read before go moves on. go gets false because the photo has just been
                      // saved.
                      m.commit();
                      m.upload(m.shown().index);
                      m.go(+1, false);
                  });
    first->addStretch(1);
    addButton(first, QStringLiteral("Previous"), previousKey,
              MacButton::helpWithKey(QStringLiteral("The previous photo, without saving this one"), previousKey),
              [&m] { m.go(-1, false); });
    addButton(first, QStringLiteral("Next"), nextKey,
              MacButton::helpWithKey(QStringLiteral("The next photo, without saving this one"), nextKey),
              [&m] { m.go(+1, false); });

    auto *snapshots = new SnapshotMenu(
        Snapshots::Kind::MetadataTemplate, [this](const QString &name) { saveSnapshot(name); },
        [this](const QString &name) { loadSnapshot(name); }, false, area);
    snapshots->setToolTip(QStringLiteral("Preset-Snapshots: the same list as the Metadata (IPTC) Template window's. "
                                         "Choosing one fills this photo's fields; Save writes them."));
    second->addWidget(snapshots);
    addButton(second, QStringLiteral("Apply Template"), ctrl(Qt::Key_A, Qt::AltModifier), {}, [this] { applyTemplate(); });
    // A run of one photo has no such button. The count is part of the title, so for five photos
    // button() needs "Save to All 5".
    if (m.items().size() >= 2)
        addButton(second, QStringLiteral("Save to All ") + QString::number(m.items().size()), {},
                  QStringLiteral("Writes what you've changed here to every photo this window is going through (Photo "
                                 "Mechanic®'s Apply to selected). Fields you haven't touched are left alone on each "
                                 "photo."),
                  [&m] { m.commitToAll(); });
    second->addWidget(new VariablesMenu([this](const QString &token) { insertVariable(token); }, area));
    second->addStretch(1);
    addButton(second, QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape), {}, [this] { m_close(); });
    const QKeySequence saveKey = ctrl(Qt::Key_Return);
    auto save = [this] {
        m_model.commit();
        m_close();
    };
    addButton(second, QStringLiteral("Save"), {},
              MacButton::helpWithKey(QStringLiteral("Saves this photo and closes"), saveKey), save);
    // The button shows no key of its own; Ctrl+Return (and Enter on the keypad) saves from
    // anywhere in the window, the text boxes included.
    for (const QKeySequence &key : {saveKey, ctrl(Qt::Key_Enter, Qt::KeypadModifier)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, save);
    // The bare arrows step through the photos; a text box being edited keeps them for its
    // caret, since it takes the shortcut over. With Ctrl they save first without asking.
    for (const auto &[key, offset] : {std::pair(Qt::Key_Left, -1), std::pair(Qt::Key_Right, +1)}) {
        // offset = offset copies the value out of the structured binding, which C++17 doesn't let
        // a lambda capture by name.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [&m, offset = offset] { m.step(offset); });
        connect(new QShortcut(ctrl(key), this), &QShortcut::activated, this, [&m, offset = offset] { m.step(offset, true); });
    }
    return area;
}

void InfoView::wire()
{
    connect(&m_model, &InfoModel::valuesChanged, m_fields, [this] { m_fields->setValues(m_model.values()); });
    // Both signals store the text, but only valueEdited also notes the field as last edited, which
    // is where insertVariable puts its token; a filled value leaves that target as it was.
    connect(m_fields, &IPTCFields::valueEdited, &m_model, [this](const QString &field, const QString &text) {
        m_model.setValue(field, text);
        m_model.setLastEdited(field);
    });
    connect(m_fields, &IPTCFields::valueFilled, &m_model,
            [this](const QString &field, const QString &text) { m_model.setValue(field, text); });
    connect(&m_model, &InfoModel::cullChanged, m_cull, [this] { m_cull->setChoice(m_model.cull()); });
    connect(m_cull, &CullPrefsRow::edited, &m_model,
            [this](CullChoice::Field field) { m_model.pickCull(m_cull->choice(), field); });
    connect(&m_model, &InfoModel::kChanged, this, [this] {
        showHeader();
        loadPreview();
    });
}

void InfoView::showHeader()
{
    m_name->setText(m_model.shown().photo.name());
    // k counts from 0: with k at 2 in a run of 12 the label reads "3 of 12".
    m_position->setText(QStringLiteral("%1 of %2").arg(m_model.k() + 1).arg(m_model.items().size()));
}

// Titles must match exactly, arrows included; a button that wasn't made, such as the upload one,
// gives null.
MacButton *InfoView::button(const QString &title) const
{
    for (MacButton *button : m_buttons)
        if (button->title() == title)
            return button;
    return nullptr;
}

void InfoView::copyFields()
{
    m_model.endEditing();
    // Assigns through the reference clipboard() returns; it is reached through the class and not
    // through m_model, so the copy isn't tied to this view.
    InfoModel::clipboard() = m_model.values();
}

// The copy replaces every field, so a field the copy lacks ends up empty; the cull values
// stay, and nothing is saved until the user saves.
void InfoView::pasteFields()
{
    m_model.endEditing();
    if (const std::optional<InfoModel::Values> &copied = InfoModel::clipboard())
        m_model.setValues(*copied);
}

void InfoView::applyTemplate()
{
    m_model.fillFromTemplate();
}

void InfoView::saveSnapshot(const QString &name)
{
    InfoModel::Values filled;
    // Only filled fields go into the snapshot, and the cull pickers aren't read.
    for (auto value = m_model.values().constBegin(); value != m_model.values().constEnd(); ++value)
        if (!value->isEmpty())
            filled.insert(value.key(), value.value());
    Snapshots::save(MetadataTemplate::from(filled, MetadataTemplate()).toJson(), name,
                    Snapshots::Kind::MetadataTemplate);
}

void InfoView::loadSnapshot(const QString &name)
{
    const std::optional<QJsonValue> stored = Snapshots::load(name, Snapshots::Kind::MetadataTemplate);
    // A missing snapshot, a value that is no object and an object fromJson rejects all end as
    // nullopt, and the photo's values and any running edit are left alone.
    const std::optional<MetadataTemplate> chosen =
        stored && stored->isObject() ? MetadataTemplate::fromJson(stored->toObject()) : std::nullopt;
    if (!chosen)
        return;
    m_model.endEditing();
    // Kept in a local because changes takes a pointer into it, which must stay valid for the call;
    // without a context it gets null.
    const std::optional<Variables::Context> context = m_model.context(m_model.shown().index);
    m_model.applyChanges(chosen->changes(m_model.values(), context ? &*context : nullptr));
    m_model.pickCulls({chosen->rating, chosen->colorClass, chosen->tagged});
}

// At the end of the field edited last, not at the text cursor.
void InfoView::insertVariable(const QString &token)
{
    const QString field = m_model.lastEdited();
    // A field with no value yet counts as empty, so it ends up holding just the token.
    m_model.setValue(field, m_model.values().value(field) + token);
}
