#include "Korvelo/Common/Snapshots/SnapshotMenu.h"

#include <QMenu>
#include <QPixmap>

namespace {

const QString title = QStringLiteral("Preset-Snapshots");

} // namespace

SnapshotMenu::SnapshotMenu(Snapshots::Kind kind, Action save, Action load, bool iconOnly, QWidget *parent)
    : QToolButton(parent)
    , m_kind(kind)
    , m_save(std::move(save))
    , m_load(std::move(load))
    , m_iconOnly(iconOnly)
    , m_menu(new QMenu(this))
{
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setIcon(QIcon(QPixmap::fromImage(Snapshots::boltImage())));
    setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Preset-Snapshots: settings saved under a name, picked again in one click"));
    connect(m_menu, &QMenu::aboutToShow, this, &SnapshotMenu::reload);
    showLabel();
    rebuild();
}

void SnapshotMenu::reload()
{
    m_names = Snapshots::names(m_kind);
    rebuild();
}

void SnapshotMenu::rebuild()
{
    m_menu->clear();
    if (m_names.isEmpty())
        m_menu->addAction(QStringLiteral("No preset-snapshots yet"))->setEnabled(false);
    for (const QString &name : std::as_const(m_names)) {
        QAction *item = m_menu->addAction(name, this, [this, name] { pick(name); });
        item->setCheckable(true);
        item->setChecked(name == m_current);
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Save Preset-Snapshot\u2026"), this, &SnapshotMenu::saveAsked);
    if (m_names.isEmpty())
        return;
    QMenu *deleting = m_menu->addMenu(QStringLiteral("Delete Preset-Snapshot"));
    for (const QString &name : std::as_const(m_names))
        deleting->addAction(name, this, [this, name] { deleteNamed(name); });
}

void SnapshotMenu::showLabel()
{
    setAccessibleName(title);
    setText(m_iconOnly ? title : m_current.value_or(title));
}

void SnapshotMenu::pick(const QString &name)
{
    m_current = name;
    showLabel();
    if (m_load)
        m_load(name);
    rebuild();
}

void SnapshotMenu::saveAsked()
{
    const std::optional<QString> name = askName ? askName(m_kind, m_current.value_or(QString())) : std::nullopt;
    if (!name)
        return;
    if (m_save)
        m_save(*name);
    m_current = name;
    showLabel();
    reload();
}

void SnapshotMenu::deleteNamed(const QString &name)
{
    Snapshots::remove(name, m_kind);
    if (m_current == name)
        m_current.reset();
    showLabel();
    reload();
}
