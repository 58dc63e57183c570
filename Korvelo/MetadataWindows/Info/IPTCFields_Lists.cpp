// The field editor's values menus: each field's saved and recent values, saving the
// current one and the sheet in which the saved ones are edited.
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/SavedValuesSheet.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include <QMenu>
#include <QToolButton>

namespace {

const QString menuTip = QStringLiteral("Saved and recent values for this field");

} // namespace

QToolButton *IPTCFields::makeValuesMenu(const QString &field, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("⌄"));
    button->setToolTip(menuTip);
    button->setAccessibleName(menuTip);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    button->setFocusPolicy(Qt::NoFocus);
    auto *menu = new QMenu(button);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, field] { fillValuesMenu(menu, field); });
    button->setMenu(menu);
    QSizePolicy keepsPlace = button->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    button->setSizePolicy(keepsPlace);
    return button;
}

// Read when the menu opens, so values saved in the other window show.
void IPTCFields::fillValuesMenu(QMenu *menu, const QString &field)
{
    menu->clear();
    const QStringList saved = FieldMemory::saved(field);
    QStringList recent = FieldMemory::recent(field);
    recent.removeIf([&saved](const QString &value) { return saved.contains(value); });
    const auto section = [this, menu, field](const QString &heading, const QStringList &values) {
        if (values.isEmpty())
            return;
        menu->addSection(heading);
        for (const QString &value : values) {
            QString title = value;
            menu->addAction(title.replace(QLatin1Char('\n'), QLatin1Char(' ')), this, [this, value, field] { pick(value, field); });
        }
    };
    section(QStringLiteral("Saved"), saved);
    section(QStringLiteral("Recent"), recent);
    if (saved.isEmpty() && recent.isEmpty())
        menu->addAction(QStringLiteral("Nothing saved or used here yet"))->setEnabled(false);
    menu->addSeparator();
    const QString current = m_values.value(field);
    QAction *keep = menu->addAction(QStringLiteral("Save This Value"), this,
                                    [field, current] { FieldMemory::addSaved(field, current); });
    keep->setEnabled(!current.isEmpty());
    menu->addAction(QStringLiteral("Edit List…"), this, [this, field] { editList(field); });
}

void IPTCFields::editList(const QString &field)
{
    if (m_listSheet)
        m_listSheet->close();
    m_listSheet = new SavedValuesSheet(field, this);
    m_listSheet->open();
}

// Into a caption that has text the value goes in at the caret; elsewhere it replaces the
// whole text. Either way it becomes the field's newest recent value.
void IPTCFields::pick(const QString &value, const QString &field)
{
    const QString current = m_values.value(field);
    if (field == InfoModel::captionField && !current.isEmpty()) {
        const qsizetype at = typedSoFar(field).size();
        put(field, current.left(at) + value + current.mid(at), true, at + value.size(), true);
    } else {
        put(field, value, true, std::nullopt, true);
    }
    FieldMemory::remember(field, value);
}

// The menus show at full strength on the row under the pointer and on the focused one;
// elsewhere they keep their place unseen.
void IPTCFields::showValuesMenus()
{
    for (auto row = m_rows.constBegin(); row != m_rows.constEnd(); ++row)
        if (row->valuesMenu)
            row->valuesMenu->setVisible(row.key() == m_hovered || row.key() == m_focused);
}

QToolButton *IPTCFields::valuesMenu(const QString &field) const
{
    return m_rows.value(field).valuesMenu;
}
