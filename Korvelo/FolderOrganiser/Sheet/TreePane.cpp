#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/FolderOrganiser/Sheet/IntroPicture.h"
#include "Korvelo/FolderOrganiser/Sheet/TreeFolderLine.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <iterator>

namespace {

QTreeWidget *folderTree(const QString &name, const TreeFolderLine::Geometry &geometry, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setAccessibleName(name);
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::NoFocus);
    // Every level stays open: no disclosure marks, only the Part's indent a level.
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setIndentation(geometry.indent);
    tree->setItemDelegate(new TreeFolderLine(geometry, tree));
    tree->setFrameShape(QFrame::NoFrame);
    return tree;
}

QLabel *driveTitle(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont bold = title->font();
    bold.setPointSize(15);
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    return title;
}

} // namespace

TreePane::TreePane(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    // The trees, or while a first question is asked, the picture that explains it.
    m_stack = new QStackedWidget(this);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_stack);
    m_trees = new QWidget(m_stack);
    m_picture = new IntroPicture(m_organiser, m_stack);
    m_stack->addWidget(m_trees);
    m_stack->addWidget(m_picture);
    auto *column = new QVBoxLayout(m_trees);
    column->setContentsMargins(26, 20, 26, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *yours = new QLabel(QStringLiteral("Your folders"), this);
    QFont headline = yours->font();
    headline.setBold(true);
    yours->setFont(headline);
    // Places come from drive and folder names: shown as they are, cut to fit.
    m_location = new ElidedLabel(Qt::ElideMiddle, this);
    m_location->setAccessibleName(QStringLiteral("Project folder"));
    auto *note = new QLabel(QStringLiteral("(the name and date from New Project)"), this);
    note->setEnabled(false);
    m_noBackup = new QLabel(QStringLiteral("No backup"), this);
    m_noBackup->setAccessibleName(QStringLiteral("No backup"));
    m_noBackup->setStyleSheet(QStringLiteral(
        "color: darkorange; background: rgba(255,165,0,38); border-radius: 8px; padding: 3px 10px"));
    m_backupButton = new QPushButton(this);
    m_backupButton->setAccessibleName(QStringLiteral("Backup drive"));
    connect(m_backupButton, &QPushButton::clicked, this,
            [this] { m_organiser.setShowBackup(!m_organiser.showBackup()); });
    header->addWidget(yours);
    header->addWidget(m_location);
    header->addWidget(note);
    header->addStretch(1);
    header->addWidget(m_noBackup);
    header->addWidget(m_backupButton);
    column->addLayout(header);

    auto *drives = new QHBoxLayout;
    drives->setSpacing(20);
    auto *mainColumn = new QVBoxLayout;
    mainColumn->setSpacing(4);
    mainColumn->addWidget(driveTitle(QStringLiteral("MAIN DRIVE"), palette().color(QPalette::PlaceholderText), this));
    m_main = folderTree(QStringLiteral("Main drive folders"), TreeFolderLine::mainDrive, this);
    mainColumn->addWidget(m_main, 1);
    mainColumn->addWidget(buildActions());
    connect(m_main, &QTreeWidget::itemClicked, this, &TreePane::pick);
    m_main->setMouseTracking(true);
    m_main->viewport()->installEventFilter(this);
    connect(m_main, &QTreeWidget::itemEntered, this, &TreePane::hover);
    connect(m_main, &QTreeWidget::viewportEntered, this, [this] { hover(nullptr); });
    drives->addLayout(mainColumn, 1);

    m_backupColumn = new QFrame(this);
    m_backupColumn->setMaximumWidth(380);
    m_backupColumn->setStyleSheet(QStringLiteral(".QFrame { background: rgba(0,128,128,25); border-radius: 12px; }"));
    auto *backupColumn = new QVBoxLayout(m_backupColumn);
    backupColumn->setContentsMargins(12, 12, 12, 12);
    auto *backupTitle = new QHBoxLayout;
    backupTitle->setSpacing(6);
    backupTitle->addWidget(driveTitle(QStringLiteral("BACKUP DRIVE"), QColor(0, 128, 128), m_backupColumn));
    m_backupPlace = new ElidedLabel(Qt::ElideMiddle, m_backupColumn);
    m_backupPlace->setAccessibleName(QStringLiteral("Backup place"));
    backupTitle->addWidget(m_backupPlace, 1);
    backupColumn->addLayout(backupTitle);
    m_backup = folderTree(QStringLiteral("Backup drive folders"), TreeFolderLine::backupDrive, m_backupColumn);
    backupColumn->addWidget(m_backup, 1);
    drives->addWidget(m_backupColumn, 1);
    column->addLayout(drives, 1);

    // Every change of the answers is a chance for new folders to glow.
    connect(&m_organiser, &FO::Organiser::setupChanged, this, [this] {
        m_organiser.treeChanged();
        refresh();
    });
    connect(&m_organiser, &FO::Organiser::flashChanged, this, &TreePane::fadeUnflashed);
    for (auto changed : {&FO::Organiser::flashChanged, &FO::Organiser::showBackupChanged,
                         &FO::Organiser::mainPlaceChanged, &FO::Organiser::backupPlaceChanged,
                         &FO::Organiser::selectedChanged, &FO::Organiser::renamingChanged,
                         &FO::Organiser::modeChanged})
        connect(&m_organiser, changed, this, &TreePane::refresh);
    for (auto changed : {&FO::Organiser::currentKeyChanged, &FO::Organiser::modeChanged})
        connect(&m_organiser, changed, this, &TreePane::refreshPicture);
    refresh();
    refreshPicture();
}

void TreePane::refreshPicture()
{
    using Mode = FO::Organiser::Mode;
    const Mode mode = m_organiser.mode();
    const bool asking = mode == Mode::guide || mode == Mode::build;
    m_stack->setCurrentWidget(asking && IntroPicture::explains(m_organiser.currentKey()) ? m_picture : m_trees);
}

QColor TreePane::rawTint()
{
    return QColor::fromRgbF(0.2f, 0.52f, 1.0f);
}

QColor TreePane::finTint()
{
    return QColor::fromRgbF(0.93f, 0.68f, 0.1f);
}

QColor TreePane::glowColour(qreal strength)
{
    return QColor::fromRgbF(1.0f, 1.0f, 0.0f, float(0.35 * strength));
}

// Folders whose glow ends fade out over 0.8 seconds rather than going at once; each change's
// folders fade on their own clock.
void TreePane::fadeUnflashed()
{
    const QSet<QString> now = m_organiser.flash();
    const QSet<QString> ended = m_flashed - now;
    m_flashed = now;
    if (ended.isEmpty())
        return;
    auto *fade = new QVariantAnimation(this);
    fade->setObjectName(QStringLiteral("Glow fading"));
    fade->setDuration(800);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutQuad);
    m_fading.insert(fade, ended);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, ended] { repaintGlow(ended); });
    connect(fade, &QAbstractAnimation::finished, this, [this, fade, ended] {
        m_fading.remove(fade);
        fade->deleteLater();
        repaintGlow(ended);
    });
    fade->start();
}

qreal TreePane::glowStrength(const QString &path) const
{
    if (m_organiser.flash().contains(path))
        return 1;
    qreal strength = 0;
    for (auto fade = m_fading.cbegin(); fade != m_fading.cend(); ++fade)
        if (fade.value().contains(path))
            strength = std::max(strength, fade.key()->currentValue().toReal());
    return strength;
}

void TreePane::repaintGlow(const QSet<QString> &paths)
{
    for (QTreeWidgetItemIterator it(m_main); *it; ++it)
        if (paths.contains((*it)->data(0, pathRole).toString()))
            (*it)->setBackground(0, background(*it));
}

// The glow first, then the pick: a fading glow hides the pick until it has gone.
QColor TreePane::background(const QTreeWidgetItem *item) const
{
    if (const qreal glow = glowStrength(item->data(0, pathRole).toString()); glow > 0)
        return glowColour(glow);
    const QVariant key = item->data(0, keyRole);
    if (key.isValid() && m_organiser.selected() == key.toString())
        return pickedColour();
    return Qt::transparent;
}

QColor TreePane::pickedColour()
{
    QColor accent = QPalette().color(QPalette::Highlight);
    accent.setAlphaF(0.14f);
    return accent;
}

QColor TreePane::hoverColour()
{
    QColor secondary = QPalette().color(QPalette::PlaceholderText);
    secondary.setAlphaF(0.08f);
    return secondary;
}

bool TreePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main->viewport() && event->type() == QEvent::Leave)
        hover(nullptr);
    return QWidget::eventFilter(watched, event);
}

// Only a row that can be picked shows the pointer over it, and never over its glow or
// its pick.
void TreePane::hover(QTreeWidgetItem *item)
{
    const auto paint = [](QTreeWidgetItem *row, const QColor &from, const QColor &to) {
        if (row && row->background(0).color() == from)
            row->setBackground(0, to);
    };
    paint(m_hovered, hoverColour(), Qt::transparent);
    m_hovered = item && item->data(0, keyRole).isValid() ? item : nullptr;
    paint(m_hovered, Qt::transparent, hoverColour());
}

void TreePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_organiser.treeChanged();
}

void TreePane::refresh()
{
    const FO::Setup setup = m_organiser.setup();
    m_location->setFullText(m_organiser.mainPlace() + QStringLiteral(" \u203A ") + FO::Tree::projectFolderName(setup));
    const bool noBackup = setup.backupMode == FO::Setup::BackupMode::none;
    m_noBackup->setVisible(noBackup);
    m_backupButton->setVisible(!noBackup);
    m_backupButton->setText(m_organiser.showBackup() ? QStringLiteral("Hide Backup Drive")
                                                     : QStringLiteral("Show Backup Drive"));
    m_backupColumn->setVisible(!noBackup && m_organiser.showBackup());
    m_backupPlace->setFullText(m_organiser.backupPlace());

    const QList<FO::Node> tree = FO::Tree::build(setup);
    fill(m_main, tree, false);
    QList<FO::Node> onBackup;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(onBackup),
                 [](const FO::Node &node) { return !node.notOnBackup; });
    fill(m_backup, onBackup, true);
    refreshActions();
}

QWidget *TreePane::buildActions()
{
    auto *bar = new QWidget(this);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    m_actions = new QWidget(bar);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    auto action = [this](const QString &text) {
        auto *button = new QPushButton(text, m_actions);
        button->setAccessibleName(text);
        return button;
    };
    m_rename = action(QStringLiteral("Rename"));
    m_whyFixed = new QLabel(m_actions);
    m_whyFixed->setAccessibleName(QStringLiteral("Why the name is fixed"));
    m_addInside = action(QStringLiteral("Add a Folder Inside"));
    m_remove = action(QStringLiteral("Remove"));
    for (QWidget *each : {static_cast<QWidget *>(m_rename), static_cast<QWidget *>(m_whyFixed),
                          static_cast<QWidget *>(m_addInside), static_cast<QWidget *>(m_remove)})
        actions->addWidget(each);
    actions->addStretch(1);
    connect(m_rename, &QPushButton::clicked, this, [this] { m_organiser.setRenaming(m_organiser.selected()); });
    connect(m_addInside, &QPushButton::clicked, this, [this] {
        QString added;
        changeSetup([&](FO::Setup &setup) { added = setup.addInside(*m_organiser.selected()); });
        m_organiser.setSelected(added);
        m_organiser.setRenaming(added);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        changeSetup([this](FO::Setup &setup) { setup.remove(*m_organiser.selected()); });
        m_organiser.setSelected(std::nullopt);
    });

    m_renameRow = new QWidget(bar);
    auto *renameRow = new QHBoxLayout(m_renameRow);
    renameRow->setContentsMargins(0, 0, 0, 0);
    m_newName = new QLineEdit(m_renameRow);
    m_newName->setAccessibleName(QStringLiteral("Folder name"));
    m_newName->setPlaceholderText(QStringLiteral("Folder name"));
    m_newName->setFixedWidth(220);
    auto *done = new QPushButton(QStringLiteral("Done"), m_renameRow);
    done->setAccessibleName(QStringLiteral("Done"));
    auto finish = [this] {
        const std::optional<QString> key = m_organiser.renaming();
        if (!key)
            return;
        const QString typed = m_newName->text();
        changeSetup([&](FO::Setup &setup) { setup.rename(*key, typed); });
        m_organiser.setRenaming(std::nullopt);
    };
    connect(done, &QPushButton::clicked, this, finish);
    connect(m_newName, &QLineEdit::returnPressed, this, finish);
    m_shownAs = new QLabel(m_renameRow);
    m_shownAs->setAccessibleName(QStringLiteral("Shown as"));
    m_shownAs->setTextFormat(Qt::PlainText);
    m_shownAs->setForegroundRole(QPalette::PlaceholderText);
    connect(m_newName, &QLineEdit::textChanged, this, &TreePane::refreshShownAs);
    renameRow->addWidget(m_newName);
    renameRow->addWidget(m_shownAs);
    renameRow->addWidget(done);
    renameRow->addStretch(1);
    column->addWidget(m_actions);
    column->addWidget(m_renameRow);
    return bar;
}

// The selected folder's actions follow the editing rules of the answers, key by key.
void TreePane::refreshActions()
{
    const FO::Setup setup = m_organiser.setup();
    const std::optional<QString> selected = m_organiser.selected();
    const std::optional<QString> renaming = m_organiser.renaming();
    QTreeWidgetItem *renamed = nullptr;
    for (QTreeWidgetItemIterator it(m_main); *it && renaming; ++it)
        if ((*it)->data(0, keyRole).toString() == *renaming)
            renamed = *it;
    if (renamed && !m_renameRow->isVisibleTo(this)) {
        m_renamedName = renamed->text(0);
        m_renamedWord = setup.renameValue(*renaming, m_renamedName);
        m_newName->setText(m_renamedWord);
        refreshShownAs();
    }
    m_renameRow->setVisible(renamed != nullptr);
    const bool acting = selected && !renamed;
    m_actions->setVisible(acting);
    if (!acting)
        return;
    const bool canRename = setup.canRename(*selected);
    m_rename->setVisible(canRename);
    m_whyFixed->setVisible(!canRename);
    m_whyFixed->setText(canRename ? QString() : setup.whyFixed(*selected));
    m_remove->setVisible(setup.canRemove(*selected));
}

// A folder whose name is made around a word (the day folders around "Day") shows what the
// typed word makes of it; a folder's whole name, of a top or added folder, needs no hint.
void TreePane::refreshShownAs()
{
    const std::optional<QString> key = m_organiser.renaming();
    const QString typed = m_newName->text();
    const bool wordOfAName = key && !key->startsWith(QLatin1String("add:")) &&
                             !key->startsWith(QLatin1String("extra:")) && !m_renamedWord.isEmpty() &&
                             m_renamedName.contains(m_renamedWord);
    const bool shows = wordOfAName && typed != m_renamedName;
    m_shownAs->setVisible(shows);
    m_shownAs->setText(shows ? QStringLiteral("shown as ") + QString(m_renamedName).replace(m_renamedWord, typed)
                             : QString());
}

bool TreePane::editable(const FO::Node &node, bool backup) const
{
    using Mode = FO::Organiser::Mode;
    const Mode mode = m_organiser.mode();
    return !backup && (mode == Mode::edit || mode == Mode::build) && m_organiser.setup().custom && node.key
           && !node.faint;
}

void TreePane::pick(QTreeWidgetItem *item)
{
    const QVariant key = item->data(0, keyRole);
    if (!key.isValid())
        return;
    const bool again = m_organiser.selected() == key.toString();
    m_organiser.setSelected(again ? std::nullopt : std::optional(key.toString()));
}

void TreePane::changeSetup(const std::function<void(FO::Setup &)> &edit)
{
    FO::Setup setup = m_organiser.setup();
    edit(setup);
    m_organiser.setSetup(setup);
}

void TreePane::fill(QTreeWidget *tree, const QList<FO::Node> &nodes, bool backup)
{
    if (tree == m_main)
        m_hovered = nullptr;
    tree->clear();
    for (const FO::Node &node : nodes)
        add(nullptr, tree, node, QString(), node.kind == FO::Node::Kind::raw ? rawTint() : finTint(), backup);
    tree->expandAll();
}

// A subtree is drawn in its top folder's colour.
void TreePane::add(QTreeWidgetItem *parent, QTreeWidget *tree, const FO::Node &node, const QString &prefix,
                   const QColor &tint, bool backup)
{
    const QString path = prefix + QLatin1Char('/') + node.name;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.name);
    item->setData(0, pathRole, path);
    QColor folderColour = tint;
    folderColour.setAlphaF(node.faint ? 0.4f : 0.9f);
    item->setData(0, TreeFolderLine::tintRole, folderColour);
    item->setData(0, TreeFolderLine::selectsRole, node.key == QStringLiteral("selects"));
    item->setData(0, TreeFolderLine::faintRole, node.faint);
    if (!backup) {
        item->setData(0, Qt::AccessibleDescriptionRole, node.say);
        item->setData(0, TreeFolderLine::youRole, node.you);
    }
    if (editable(node, backup))
        item->setData(0, keyRole, *node.key);
    item->setBackground(0, backup ? QColor(Qt::transparent) : background(item));
    for (const FO::Node &kid : node.kids)
        add(item, tree, kid, path, tint, backup);
}
