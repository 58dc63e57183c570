#pragma once

#include "Korvelo/Common/Snapshots/Snapshots.h"

#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

// The Preset-Snapshots menu a window puts in its bar: pick a saved snapshot of the kind,
// save the window's settings under a name, or delete one. What to save and how to apply a
// picked one are the window's, handed in as two actions taking the name. The names are
// read afresh each time the menu opens, so saves made elsewhere show.
//
// Thread: main thread only.
class SnapshotMenu : public QToolButton
{
    Q_OBJECT

public:
    using Action = std::function<void(const QString &name)>;

    SnapshotMenu(Snapshots::Kind kind, Action save, Action load, bool iconOnly, QWidget *parent = nullptr);

    Snapshots::Kind kind() const { return m_kind; }
    const QStringList &names() const { return m_names; }
    // The name last picked or saved here.
    const std::optional<QString> &current() const { return m_current; }

    // Asks for the name to save under; Snapshots::askName unless replaced (tests).
    std::function<std::optional<QString>(Snapshots::Kind, const QString &suggested)> askName = Snapshots::askName;

    // Reads the names and rebuilds the items, as opening the menu does.
    void reload();
    void pick(const QString &name);
    void saveAsked();
    void deleteNamed(const QString &name);

private:
    void rebuild();
    void showLabel();

    Snapshots::Kind m_kind;
    Action m_save;
    Action m_load;
    bool m_iconOnly;
    QStringList m_names;
    std::optional<QString> m_current;
    QMenu *m_menu;
};
