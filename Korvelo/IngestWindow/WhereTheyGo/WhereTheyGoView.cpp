/*
 * Builds the view that shows where a hand-in is copied, where it is backed up and which folders it
 * fills. The constructor creates the widgets once through drives(), treeBox() and legend();
 * setContent() later changes only texts, visibility, the cards' folders and the rows of the list
 * model. It stores the callbacks first, and the two button handlers look them up at click time, so
 * a new set takes effect without reconnecting anything. The folder rows are items of one list view
 * with a delegate, not a widget per folder.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/WhereTheyGoView.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/IngestWindow/Drives/DriveCard.h"
#include "Korvelo/IngestWindow/WhereTheyGo/FolderGlyph.h"
#include "Korvelo/IngestWindow/WhereTheyGo/FolderRowDelegate.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString copyHelp = QStringLiteral(
    "Copy this hand-in, and the ones after it, to another drive. Batches carry on numbering from where they were.");
const QString backupHelp = QStringLiteral("Back up this hand-in, and the ones after it, to another drive.");

// The dark rounded panel the folders sit on.
class TreePanel : public QWidget
{
public:
    TreePanel() { setAccessibleName(QStringLiteral("Folders to make or fill")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Alpha 51 of 255 is 20 % black, so the panel darkens the window colour behind it instead
        // of replacing it.
        painter.setBrush(QColor(0, 0, 0, 51));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// The symbol is drawn once into a pixmap, so the caller passes the colour and the device pixel
// ratio to draw it with. A pixmap carries no text, hence the accessible name.
QLabel *symbolLabel(FolderGlyph::Kind kind, const QColor &colour, const QString &name, qreal ratio)
{
    auto *label = new QLabel;
    label->setPixmap(FolderGlyph::pixmap(kind, QSizeF(16, 14), colour, ratio));
    label->setAccessibleName(name);
    return label;
}

// The accessible name is taken from the text given here and does not follow a later setText(),
// which is why treeBox() names the new-files label itself.
QLabel *secondaryLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    IngestTones::tint(label, IngestTones::Tone::secondary);
    label->setAccessibleName(text);
    return label;
}

// Both buttons start with the same visible text, so the accessible name is what tells them apart
// for a screen reader. It stays when showDrives() rewrites the backup button's text.
QPushButton *smallButton(const QString &name, const QString &help)
{
    auto *button = new QPushButton(QStringLiteral("Change…"));
    button->setFont(PMFonts::caption(button->font()));
    button->setAccessibleName(name);
    button->setToolTip(help);
    return button;
}

} // namespace

WhereTheyGoView::WhereTheyGoView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Where they'll go"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(drives());
    // The stretch factor gives the folder list the spare height; the drives above and the legend
    // below keep their natural height.
    stack->addWidget(treeBox(), 1);
    stack->addWidget(legend(), 0, Qt::AlignHCenter);
}

QWidget *WhereTheyGoView::drives()
{
    m_copyCard = new DriveCard(QStringLiteral("Copies to"), QString());
    m_copyChange = smallButton(QStringLiteral("Change copy drive"), copyHelp);
    connect(m_copyChange, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, and the callback is empty until setContent() has
        // supplied one.
        if (m_callbacks.onChangeCopyTo)
            m_callbacks.onChangeCopyTo();
    });
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(m_copyCard);
    left->addWidget(m_copyChange, 0, Qt::AlignLeft);
    // The stretch keeps the card and its button at the top when the other column is taller.
    left->addStretch();

    auto *arrow = new QLabel(QStringLiteral("→"));
    IngestTones::tint(arrow, IngestTones::Tone::secondary);
    arrow->setAccessibleName(QStringLiteral("Then backed up to"));
    QFont big = arrow->font();
    // Scaled from the label's own font, so the arrow follows the base size: 10 pt becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    arrow->setFont(big);

    m_backupCard = new DriveCard(QStringLiteral("Backed up to"), QString());
    m_noBackup = new QLabel(QStringLiteral("⚠ No backup"));
    m_noBackup->setAccessibleName(QStringLiteral("No backup"));
    IngestTones::tint(m_noBackup, IngestTones::Tone::orange);
    m_backupChange = smallButton(QStringLiteral("Change backup drive"), backupHelp);
    connect(m_backupChange, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onChangeBackup)
            m_callbacks.onChangeBackup();
    });
    // The card and the "No backup" label share this column, and showDrives() shows exactly one of
    // them at a time.
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(m_backupCard);
    right->addWidget(m_noBackup);
    right->addWidget(m_backupChange, 0, Qt::AlignLeft);
    right->addStretch();

    // The widgets above were created without a parent. Adding their layouts to this row's layout
    // makes the row their parent, and the constructor's addWidget() then hands the row to the
    // view.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(left);
    layout->addWidget(arrow, 0, Qt::AlignTop);
    // The label is aligned to the top of the row, so its own top margin is what moves the arrow
    // down beside the cards.
    arrow->setContentsMargins(0, 22, 0, 0);
    layout->addLayout(right);
    layout->addStretch();
    return row;
}

QWidget *WhereTheyGoView::treeBox()
{
    auto *panel = new TreePanel;
    auto *content = new QVBoxLayout(panel);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(symbolLabel(FolderGlyph::Kind::filled, palette().color(QPalette::Highlight),
                                  QStringLiteral("Destination folder"), devicePixelRatioF()));
    m_title = new QLabel;
    m_title->setFont(PMFonts::semibold(m_title->font()));
    m_title->setAccessibleName(QStringLiteral("Destination"));
    header->addWidget(m_title);
    header->addStretch();
    m_newFiles = secondaryLabel(QString(), PMFonts::caption(font()));
    m_newFiles->setAccessibleName(QStringLiteral("New files"));
    header->addWidget(m_newFiles);
    content->addLayout(header);
    content->addSpacing(4);

    // The model has to exist before the delegate, which is constructed with a reference to it.
    m_rows = new FolderTreeListModel(this);
    m_list = new QListView;
    m_list->setAccessibleName(QStringLiteral("Folders"));
    m_list->setModel(m_rows);
    m_delegate = new FolderRowDelegate(*m_rows, m_list->font(), m_list);
    m_list->setItemDelegate(m_delegate);
    // Every row is as tall as the next: the view lays out thousands without asking each.
    m_list->setUniformItemSizes(true);
    // Rows are neither selected nor edited through the view; a tick is reported through the
    // callback that setContent() passes to the model.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumHeight(200);
    // Without this the viewport would fill itself with the palette's base colour and hide the
    // translucent panel.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    content->addWidget(m_list, 1);

    m_empty = secondaryLabel(QString(), PMFonts::caption(font()));
    // The left margin lines the note up with the title: 16 for the header symbol plus 6 of header
    // spacing makes 22.
    m_empty->setContentsMargins(22, 4, 0, 0);
    content->addWidget(m_empty);
    // While the list is visible its stretch factor takes the free height. Once it is hidden, this
    // stretch takes that height and keeps the note directly under the header.
    content->addStretch();
    return panel;
}

QWidget *WhereTheyGoView::legend()
{
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    struct Entry
    {
        FolderGlyph::Kind kind;
        QColor colour;
        QString label;
    };
    // The first two symbols share the accent colour, so shape alone tells a new folder from one
    // being added to; the third differs in both shape and colour.
    const QList<Entry> entries = {{FolderGlyph::Kind::filledPlus, accent, QStringLiteral("new folder")},
                                  {FolderGlyph::Kind::filled, accent, QStringLiteral("adding to")},
                                  {FolderGlyph::Kind::outline, secondary, QStringLiteral("already there")}};
    auto *row = new QWidget;
    row->setAccessibleName(QStringLiteral("Legend"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    for (const Entry &entry : entries) {
        auto *key = new QHBoxLayout;
        key->setSpacing(4);
        key->addWidget(symbolLabel(entry.kind, entry.colour, entry.label + QStringLiteral(" symbol"), devicePixelRatioF()));
        key->addWidget(secondaryLabel(entry.label, PMFonts::caption(font())));
        layout->addLayout(key);
    }
    return row;
}

void WhereTheyGoView::setContent(const Project &project, const FolderTree &tree, int newPhotos, Callbacks callbacks)
{
    // The parameter is moved from here, so everything below has to read m_callbacks instead.
    m_callbacks = std::move(callbacks);
    showDrives(project, m_callbacks);
    m_title->setText(titleText(project, tree.rootName));
    m_newFiles->setText(newFilesText(newPhotos));
    m_rows->setTree(tree, m_callbacks.onTick);
    // The list and the note exclude each other. With no rows, 0 new photos reads "Nothing new to
    // copy.", while 12 new photos means the folders are still being worked out.
    m_list->setVisible(!tree.rows.isEmpty());
    m_empty->setText(newPhotos == 0 ? QStringLiteral("Nothing new to copy.") : QStringLiteral("Working out the folders…"));
    m_empty->setVisible(tree.rows.isEmpty());
}

// A card is measured again only when its folder changed: each redraw would otherwise ask
// the drive for its free space.
void WhereTheyGoView::showDrives(const Project &project, const Callbacks &callbacks)
{
    const QString copyFolder = project.copyFolder();
    if (m_copyCard->folder() != copyFolder)
        m_copyCard->setFolder(copyFolder);
    m_copyChange->setVisible(bool(callbacks.onChangeCopyTo));
    const bool hasBackup = project.backupPath.has_value();
    // The optional is read only after hasBackup. Without a backup the hidden card keeps its last
    // folder, so choosing that same folder again does not call setFolder().
    if (hasBackup && m_backupCard->folder() != *project.backupPath)
        m_backupCard->setFolder(*project.backupPath);
    m_backupCard->setVisible(hasBackup);
    m_noBackup->setVisible(!hasBackup);
    m_backupChange->setText(hasBackup ? QStringLiteral("Change…") : QStringLiteral("Choose Backup…"));
    m_backupChange->setVisible(bool(callbacks.onChangeBackup));
}

QString WhereTheyGoView::titleText(const Project &project, const QString &rootName)
{
    // A folder plan decides alone when there is one; rawsAndFinals counts only without it.
    const bool ownFolder = project.folderPlan ? project.folderPlan->parent.has_value() : project.rawsAndFinals == true;
    if (!ownFolder)
        return rootName;
    // fileName() is the last path component, so the folder /Photos/Summit with the root RAW gives
    // "Summit › RAW".
    return QFileInfo(project.folder).fileName() + QStringLiteral(" › ") + rootName;
}

QString WhereTheyGoView::newFilesText(int newPhotos)
{
    // Zero and below blank the label rather than showing "0 new files"; exactly 1 takes the
    // singular.
    if (newPhotos < 1)
        return {};
    return GroupedNumber::text(newPhotos) + (newPhotos == 1 ? QStringLiteral(" new file") : QStringLiteral(" new files"));
}
