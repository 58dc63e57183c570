/*
 * Builds the presets column, with its list and the box for naming a new preset, and handles clicks
 * and the context menu on the list. The list is thrown away and rebuilt from the model by
 * showPresets() at every refresh, so a QListWidgetItem pointer is good only until the next change.
 * Each preset's item therefore carries its name and whether it can be removed, and the handlers
 * use these to find the preset again. The naming box works the same way: its buttons and field
 * change the model, and the refresh shows the result.
 */
#include "Korvelo/ExportWindow/ExportDialogView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int presetsWidth = 210;
constexpr int formMargin = 12;
constexpr int presetRole = Qt::UserRole;    // the preset's name; none on headings
constexpr int removableRole = Qt::UserRole + 1;

QListWidgetItem *heading(const QString &title)
{
    auto *item = new QListWidgetItem(title);
    // Without flags a heading can be neither selected nor enabled, so it can't be taken for a
    // preset.
    item->setFlags(Qt::NoItemFlags);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    return item;
}

bool blank(const QString &name)
{
    return name.trimmed().isEmpty() && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

QWidget *ExportDialogView::presetsColumn()
{
    auto *presets = new QWidget;
    presets->setFixedWidth(presetsWidth);
    auto *column = new QVBoxLayout(presets);
    // The list starts as far down as the form beside it: flush at the top, its first
    // heading would sit against the title bar.
    column->setContentsMargins(0, formMargin, 0, 0);
    column->setSpacing(0);
    m_presets = FormLabels::named(new QListWidget, QStringLiteral("Presets"));
    m_presets->setFrameShape(QFrame::NoFrame);
    m_presets->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_presets, &QListWidget::itemClicked, this, &ExportDialogView::presetClicked);
    connect(m_presets, &QListWidget::customContextMenuRequested, this, &ExportDialogView::presetMenu);
    column->addWidget(m_presets, 1);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    m_saveAsPreset = FormLabels::button(QStringLiteral("Save as Preset…"), presets);
    m_saveAsPreset->setFlat(true);
    // Starts from the name of the preset in use, so saving under the unchanged name replaces the
    // user's preset of that name; with none in use the field starts empty. m_presetName is created
    // further down, in namingBox(), but is read only when the button is clicked.
    connect(m_saveAsPreset, &QPushButton::clicked, this, [this] {
        m_model->setNewName(m_model->preset().value_or(QString()));
        m_model->setNaming(true);
        // The field takes the keys once it is shown.
        QTimer::singleShot(0, m_presetName, qOverload<>(&QWidget::setFocus));
    });
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(10, 10, 10, 10);
    saveRow->addWidget(m_saveAsPreset);
    saveRow->addStretch(1);
    column->addLayout(saveRow);
    column->addWidget(namingBox());
    return presets;
}

QWidget *ExportDialogView::namingBox()
{
    m_naming = new QWidget;
    auto *box = new QVBoxLayout(m_naming);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);
    m_presetName = FormLabels::named(new QLineEdit, QStringLiteral("Preset name"));
    m_presetName->setPlaceholderText(QStringLiteral("Preset name"));
    // textEdited fires for the user's typing but not for setText(), so the text that showPresets()
    // puts in the field is not sent back to the model.
    connect(m_presetName, &QLineEdit::textEdited, m_model.get(), &ExportDialogModel::setNewName);
    connect(m_presetName, &QLineEdit::returnPressed, m_model.get(), &ExportDialogModel::saveAsPreset);
    QPushButton *cancel = FormLabels::button(QStringLiteral("Cancel"), m_naming);
    cancel->setAccessibleName(QStringLiteral("Cancel naming the preset"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_model->setNaming(false); });
    m_savePreset = FormLabels::button(QStringLiteral("Save"), m_naming);
    m_savePreset->setAccessibleName(QStringLiteral("Save the preset"));
    connect(m_savePreset, &QPushButton::clicked, m_model.get(), &ExportDialogModel::saveAsPreset);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(m_savePreset);
    box->addWidget(m_presetName);
    box->addLayout(buttons);
    return m_naming;
}

void ExportDialogView::showPresets()
{
    const ExportDialogModel &m = *m_model;
    // The button and the naming box take turns: exactly one of them is set visible, depending on
    // the model's naming flag.
    m_saveAsPreset->setVisible(!m.naming());
    m_naming->setVisible(m.naming());
    // While the user types, the model already holds the same text when the refresh arrives.
    // Setting it again would move the cursor to the end, which would disturb typing in the middle
    // of a name.
    if (m_presetName->text() != m.newName())
        m_presetName->setText(m.newName());
    GreyedReason::enable(*m_savePreset, !blank(m.newName()), QStringLiteral("Type a name for the preset first."));

    // Read before clear(), which empties the list, and given back once the items are in again, so
    // that a refresh such as a finished preview does not send the user to the top.
    const int scrolledTo = m_presets->verticalScrollBar()->value();
    m_presets->clear();
    const auto add = [&](const ExportPreset &preset, bool removable) {
        // An empty optional is unequal to every name, so no item is marked when the job matches no
        // preset.
        const bool current = m.preset() == preset.name;
        // Passing the list to the constructor adds the item to it, so there is no addItem() here
        // as there is for the headings.
        auto *item = new QListWidgetItem(preset.name, m_presets);
        item->setData(presetRole, preset.name);
        item->setData(removableRole, removable);
        QFont font = item->font();
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        item->setFont(font);
        if (current)
            item->setIcon(QIcon::fromTheme(QStringLiteral("object-select"), style()->standardIcon(QStyle::SP_DialogApplyButton)));
        item->setToolTip(removable ? QStringLiteral("Click to use. Right-click to delete.") : QStringLiteral("Click to use"));
        // Screen readers get the state in words, for example "Web, in use", because the weight and
        // the icon show it only to the eye.
        item->setData(Qt::AccessibleTextRole, current ? preset.name + QStringLiteral(", in use") : preset.name);
    };
    m_presets->addItem(heading(QStringLiteral("Presets")));
    for (const ExportPreset &preset : ExportPreset::builtIn())
        add(preset, false);
    // The second heading appears only when there is something to put under it.
    if (!m.mine().isEmpty()) {
        m_presets->addItem(heading(QStringLiteral("My presets")));
        for (const ExportPreset &preset : m.mine())
            add(preset, true);
    }
    m_presets->verticalScrollBar()->setValue(scrolledTo);
}

void ExportDialogView::presetClicked(QListWidgetItem *item)
{
    // A heading has no data under presetRole, so its name comes out empty and the click does
    // nothing.
    const QString name = item->data(presetRole).toString();
    if (name.isEmpty())
        return;
    // The removable flag picks the list to search, so a user's preset that shares its name with a
    // built-in one is still found in the right list. The list is held as a local copy, and item is
    // not touched after apply(), which can lead to a refresh that deletes it.
    const QList<ExportPreset> presets = item->data(removableRole).toBool() ? m_model->mine() : ExportPreset::builtIn();
    for (const ExportPreset &preset : presets) {
        if (preset.name == name) {
            m_model->apply(preset);
            return;
        }
    }
}

void ExportDialogView::presetMenu(const QPoint &at)
{
    QListWidgetItem *item = m_presets->itemAt(at);
    // itemAt() gives null for the empty area below the items. Headings have no removable flag and
    // built-in presets have it false, so only the user's own presets get a menu.
    if (!item || !item->data(removableRole).toBool())
        return;
    // Copied out before the menu opens: exec() keeps handling events, and a preview finishing
    // meanwhile rebuilds the list and deletes the item. The action captures this copy of the name,
    // not the item.
    const QString name = item->data(presetRole).toString();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Delete Preset"), this, [this, name] { m_model->deletePreset(name); });
    menu.exec(m_presets->viewport()->mapToGlobal(at));
}
