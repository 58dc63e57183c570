#pragma once

#include "Korvelo/FolderOrganiser/Node.h"
#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class ElidedLabel;
class IntroPicture;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVariantAnimation;

// The live folders of the organiser's answers: the main drive's tree and, on request,
// the backup drive's. Folders a change of the answers just added glow while the model
// flashes their paths, on the main tree only.
class TreePane : public QWidget
{
    Q_OBJECT

public:
    explicit TreePane(FO::Organiser &organiser, QWidget *parent = nullptr);

    // Folders photos are copied into, and every other folder.
    static QColor rawTint();
    static QColor finTint();
    // The glow of a new folder; `strength` falls from 1 to 0 as it fades.
    static QColor glowColour(qreal strength = 1);
    static QColor pickedColour();
    static QColor hoverColour();

    // The path of a row, as the model names folders when it works out new ones.
    static constexpr int pathRole = Qt::UserRole;
    // The key of a row the user may pick; absent on rows that never pick.
    static constexpr int keyRole = Qt::UserRole + 1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshActions();
    void refreshShownAs();
    void refreshPicture();
    bool editable(const FO::Node &node, bool backup) const;
    void fadeUnflashed();
    qreal glowStrength(const QString &path) const;
    void repaintGlow(const QSet<QString> &paths);
    QColor background(const QTreeWidgetItem *item) const;
    void pick(QTreeWidgetItem *item);
    void hover(QTreeWidgetItem *item);
    void changeSetup(const std::function<void(FO::Setup &)> &edit);
    QWidget *buildActions();
    void fill(QTreeWidget *tree, const QList<FO::Node> &nodes, bool backup);
    void add(QTreeWidgetItem *parent, QTreeWidget *tree, const FO::Node &node, const QString &prefix,
             const QColor &tint, bool backup);

    FO::Organiser &m_organiser;
    // The flash as last seen, and the folders whose glow is fading, by their fade.
    QSet<QString> m_flashed;
    QHash<QVariantAnimation *, QSet<QString>> m_fading;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_trees = nullptr;
    IntroPicture *m_picture = nullptr;
    ElidedLabel *m_location = nullptr;
    QPushButton *m_backupButton = nullptr;
    QLabel *m_noBackup = nullptr;
    QTreeWidget *m_main = nullptr;
    // The pickable row under the pointer; its items go with every refill.
    QTreeWidgetItem *m_hovered = nullptr;
    QFrame *m_backupColumn = nullptr;
    ElidedLabel *m_backupPlace = nullptr;
    QTreeWidget *m_backup = nullptr;
    // The selected folder's actions, and its name field while it is renamed.
    QWidget *m_actions = nullptr;
    QPushButton *m_rename = nullptr;
    QLabel *m_whyFixed = nullptr;
    QPushButton *m_addInside = nullptr;
    QPushButton *m_remove = nullptr;
    QWidget *m_renameRow = nullptr;
    QLineEdit *m_newName = nullptr;
    QLabel *m_shownAs = nullptr;
    // The folder being renamed as the tree names it, and the word of it the field edits.
    QString m_renamedName;
    QString m_renamedWord;
};
