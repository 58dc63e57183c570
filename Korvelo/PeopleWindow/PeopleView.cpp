/*
 * Builds the People window's widgets once and then redraws them from the PeopleModel. User actions
 * go to the model, whose changed signal brings refresh(), and that updates the strip, tiles,
 * counts and buttons and then opens the name field or merge question the model asks for. Because
 * refresh() can run at any time, m_editingShown and m_mergeQuestion remember what is already open,
 * so it is not opened twice. Clicks take two steps: the event filter notes where the mouse went
 * down, and clicked() decides from that point what was meant.
 */
#include "Korvelo/PeopleWindow/PeopleView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleTiles.h"
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Added to the tile size to make the grid's cell: 116 + 12 by 140 + 18 gives 128 by 158 pixels.
constexpr int columnGap = 12;
constexpr int rowGap = 18;

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel *secondaryLabel(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton *buttonWithTip(const QString &title, const QString &tip)
{
    auto *button = new QPushButton(title);
    button->setToolTip(tip);
    button->setAccessibleName(title);
    return button;
}

} // namespace

// The order counts: the widgets come first, then the model's signals, and refresh() last, because
// it uses widgets made by header(), progressStrip() and footer().
PeopleView::PeopleView(PeopleModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    // From here on the model is deleted with this view, so the caller must not delete it.
    m_model->setParent(this);
    setMinimumSize(760, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    layout->addWidget(divider());
    layout->addWidget(progressStrip());

    m_tiles = new PeopleTiles(*m_model, this);
    m_grid = new QListView;
    m_grid->setAccessibleName(QStringLiteral("People"));
    m_grid->setViewMode(QListView::IconMode);
    // Static movement also switches dragging and dropping off in QListView, so the drag and drop
    // settings below must come after it.
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    // Holds because the delegate's sizeHint() is the same for every tile; the view then need not
    // measure each one.
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(0);
    m_grid->setGridSize(PersonTileDelegate::tileSize + QSize(columnGap, rowGap));
    m_grid->setContentsMargins(18, 18, 18, 18);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // No click or key opens a name field by itself: followEditing() does it, so the model's
    // editing state stays in charge.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setDragDropMode(QAbstractItemView::DragDrop);
    // The desktop hands a drag to the widget under the pointer that accepts drops: the
    // viewport, whose events the grid handles; the grid itself passes them over.
    m_grid->viewport()->setAcceptDrops(true);
    m_grid->setDefaultDropAction(Qt::CopyAction);
    // A drop is meant for the tile under it, not for a new row between two, which PeopleTiles
    // would refuse.
    m_grid->setDragDropOverwriteMode(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    // With the bar always there, the width left for tiles does not jump when their number starts
    // or stops overflowing, and the columns stay put.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setItemDelegate(new PersonTileDelegate(*m_model, m_grid));
    m_grid->setModel(m_tiles);
    // The clicked signal carries an index but no position, so the press is caught here, before the
    // grid handles it.
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QListView::clicked, this, &PeopleView::clicked);
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget *editor) {
        // Closed by Return, Escape or leaving it; one replaced by another's keeps editing.
        const QString person = editor->property(PersonTileDelegate::personProperty).toString();
        // Compares ids rather than asking whether a field is open. If A's field closes after B's
        // was recorded, A is not B and B's editing goes on.
        if (m_editingShown == person) {
            m_editingShown.reset();
            if (m_model->editing() == person)
                m_model->setEditing(std::nullopt);
        }
    });
    // A reset throws the open field away without closeEditor being sent. Forgetting it here lets
    // followEditing() open it again on the person's new row, if the model is still editing them.
    connect(m_tiles, &QAbstractItemModel::modelReset, this, [this] { m_editingShown.reset(); });

    m_empty = secondaryLabel();
    m_empty->setAlignment(Qt::AlignCenter);
    m_body = new QStackedWidget;
    m_body->addWidget(m_grid);
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);
    layout->addWidget(divider());
    layout->addWidget(footer());

    connect(m_model, &PeopleModel::changed, this, &PeopleView::refresh);
    // Heads arrive by the dozen as the grid scrolls: each repaints, and counts nothing again.
    connect(m_model, &PeopleModel::headCut, m_grid->viewport(), qOverload<>(&QWidget::update));
    refresh();
}

PeopleView::~PeopleView() = default;

QWidget *PeopleView::header()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto *name = new QLabel(m_model->project().name);
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    layout->addWidget(name);

    // Read once, while the view is built: scopes that come later get no button.
    const QList<PeopleModel::Scope> scopes = m_model->scopes();
    // A single scope leaves nothing to choose, so no buttons are made and m_scopes stays null.
    if (scopes.size() >= 2) {
        auto *segments = new QWidget;
        segments->setAccessibleName(QStringLiteral("Scope"));
        auto *segmentLayout = new QHBoxLayout(segments);
        segmentLayout->setContentsMargins(0, 0, 0, 0);
        segmentLayout->setSpacing(0);
        m_scopes = new QButtonGroup(this);
        for (int index = 0; index < scopes.size(); ++index) {
            auto *segment = new QToolButton;
            segment->setText(scopes.at(index).label);
            segment->setAccessibleName(scopes.at(index).label);
            segment->setCheckable(true);
            segment->setChecked(scopes.at(index).prefix == m_model->scope());
            // The button's id is the scope's place in the list, which the handler below uses to
            // find the prefix. The list is captured by value, so it outlives this method.
            m_scopes->addButton(segment, index);
            segmentLayout->addWidget(segment);
        }
        ButtonChoice::onChosen(m_scopes, this, [this, scopes](int index) { m_model->setScope(scopes.at(index).prefix); });
        layout->addWidget(segments);
    }
    auto *note = secondaryLabel(QStringLiteral("Selects and copies left out"));
    QFont caption = note->font();
    // A share of the current size, so the note follows the user's font: 10 points become 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note->setFont(caption);
    layout->addWidget(note);
    layout->addStretch();

    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Find a name"));
    m_search->setAccessibleName(QStringLiteral("Find a name"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(180);
    // textEdited is sent for typing but not for setText(), so refresh() can write the model's
    // search into the field without sending it back.
    connect(m_search, &QLineEdit::textEdited, m_model, &PeopleModel::setSearch);
    layout->addWidget(m_search);
    return row;
}

QWidget *PeopleView::progressStrip()
{
    m_progress = new QWidget;
    // Without this the widget would not paint its Window colour, and the tint set below would not
    // show.
    m_progress->setAutoFillBackground(true);
    QPalette tinted = m_progress->palette();
    QColor accent = tinted.color(QPalette::Highlight);
    // A faint wash of the highlight colour, weak enough for the text on top to stay readable.
    accent.setAlphaF(0.08F);
    tinted.setColor(QPalette::Window, accent);
    m_progress->setPalette(tinted);
    auto *layout = new QHBoxLayout(m_progress);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    m_progressBar = new QProgressBar;
    m_progressBar->setFixedWidth(160);
    m_progressBar->setTextVisible(false);
    m_progressBar->setAccessibleName(QStringLiteral("Faces found"));
    m_progressText = secondaryLabel();
    layout->addWidget(m_progressBar);
    layout->addWidget(m_progressText);
    layout->addStretch();
    return m_progress;
}

QWidget *PeopleView::footer()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    m_counts = secondaryLabel();
    m_showSingles = new QCheckBox(QStringLiteral("Show them"));
    m_showSingles->setAccessibleName(QStringLiteral("Show them"));
    // Only reports to the model; which people then get a tile is up to its shown().
    connect(m_showSingles, &QCheckBox::toggled, m_model, &PeopleModel::setShowSingles);
    m_status = secondaryLabel();
    m_import = buttonWithTip(QStringLiteral("Import People\u2026"),
                             QStringLiteral("Recognise people you named in another project: choose the People file you "
                                            "exported there"));
    m_export = buttonWithTip(QStringLiteral("Export People\u2026"),
                             QStringLiteral("Saves the named people's faces to a file, for Import People\u2026 in your next "
                                            "project"));
    // The panels and questions run once the click has been handled.
    connect(m_import, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, m_model, [this] { m_model->importPeople(window()); }); });
    connect(m_export, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, m_model, [this] { m_model->exportPeople(window()); }); });
    // The casts give the braced list one element type; from different widget pointers none can be
    // deduced.
    for (QWidget *part : {static_cast<QWidget *>(m_counts), static_cast<QWidget *>(m_showSingles)})
        layout->addWidget(part);
    layout->addStretch();
    for (QWidget *part : {static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_import),
                          static_cast<QWidget *>(m_export)})
        layout->addWidget(part);
    return row;
}

// Runs after each change the model reports and once from the constructor. Tiles are renewed before
// followEditing() looks up a row in them, and the merge question comes last, over an up-to-date
// grid.
void PeopleView::refresh()
{
    const bool scanning = m_model->isScanning();
    const std::optional<std::pair<int, int>> progress = m_model->progress();
    // A total of zero counts as no progress: (0, 0) hides the strip, while (0, 1) shows it with an
    // empty bar.
    const bool showsProgress = progress && progress->second >= 1;
    m_progress->setVisible(showsProgress);
    if (showsProgress) {
        m_progressBar->setRange(0, progress->second);
        m_progressBar->setValue(progress->first);
        m_progressText->setText(QStringLiteral("Still finding faces: ") + GroupedNumber::text(progress->first)
                                + QStringLiteral(" of ") + GroupedNumber::text(progress->second)
                                + QStringLiteral(" photos. More people will appear."));
    }

    m_tiles->refresh();
    // Needed even if no tile changed: the delegate takes the heads straight from the model, and
    // PeopleTiles does not compare those.
    m_grid->viewport()->update();
    m_empty->setText(scanning ? QStringLiteral("Finding faces\u2026") : QStringLiteral("No faces found in this project yet."));
    // Judged by people(), not by the shown() that fills the tiles. While people() holds someone
    // the grid stays, even with no tile left in it, so the text about no faces does not appear
    // wrongly.
    m_body->setCurrentWidget(m_model->people().isEmpty() ? static_cast<QWidget *>(m_empty) : m_grid);

    const QList<PeopleGrouper::Person> &people = m_model->people();
    // Counts people, not photos: with 1, 4 and 2 photos the result is 2.
    const qsizetype many = std::count_if(people.cbegin(), people.cend(),
                                         [this](const PeopleGrouper::Person &person) { return m_model->count(person) > 1; });
    const int singles = m_model->singles();
    m_counts->setText(GroupedNumber::text(many) + QStringLiteral(" people in 2 or more photos \u00B7 ")
                      + GroupedNumber::text(singles) + QStringLiteral(" seen once"));
    GreyedReason::enable(*m_showSingles, singles > 0, QStringLiteral("Nobody is seen in just one photo."));
    m_status->setText(scanning ? QStringLiteral("Finding faces\u2026") : QStringLiteral("Faces: all found \u2713"));
    GreyedReason::enable(*m_export, m_model->named() > 0, QStringLiteral("Name someone first: only named people are exported."));
    // Written only when different, because setText() would move the cursor to the end while the
    // user types.
    if (m_search->text() != m_model->search())
        m_search->setText(m_model->search());
    followEditing();
    // The model keeps its request until the box is answered, so without the second test each
    // refresh meanwhile would open another box.
    if (m_model->mergeAsk() && !m_mergeQuestion)
        askMerge();
}

// The name field follows the model's editing: opened on the tile being named.
void PeopleView::followEditing()
{
    if (!m_model->editing())
        return;
    // The model names a person, not a row, because rows shift whenever the tiles are rebuilt.
    const int row = m_tiles->row(*m_model->editing());
    // The person has no tile now, so there is nowhere to put a field, and the model is told to
    // stop editing.
    if (row < 0)
        return m_model->setEditing(std::nullopt);
    // Their field is already open; opening it again on each refresh would disturb the typing.
    if (m_editingShown == m_model->editing())
        return;
    // Recorded before edit(), since opening this field can close the former one, whose closeEditor
    // handler must already find the new id here.
    m_editingShown = m_model->editing();
    m_grid->edit(m_tiles->index(row));
}

// Returns at once, as open() does not wait; the answer arrives through finished. The caller makes
// sure that mergeAsk() is set.
void PeopleView::askMerge()
{
    // Copied by value, so the answer concerns the pair that was asked about, even if the model's
    // request changes meanwhile.
    const auto [dragged, target] = *m_model->mergeAsk();
    m_mergeQuestion = new QMessageBox(QMessageBox::Question, QStringLiteral("Same person?"),
                                      QStringLiteral("Same person?"), QMessageBox::NoButton, this);
    m_mergeQuestion->setInformativeText(QStringLiteral("Their photos become one person's."));
    QPushButton *merge = m_mergeQuestion->addButton(QStringLiteral("Merge"), QMessageBox::AcceptRole);
    m_mergeQuestion->addButton(QMessageBox::Cancel);
    m_mergeQuestion->setDefaultButton(merge);
    m_mergeQuestion->setWindowModality(Qt::WindowModal);
    // The box deletes itself once closed, which is why the handler below sets m_mergeQuestion to
    // null.
    m_mergeQuestion->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_mergeQuestion, &QMessageBox::finished, this, [this, merge, dragged = dragged, target = target] {
        // Must be read before the pointer is cleared. Cancel, Escape and closing the box all count
        // as no.
        const bool merging = m_mergeQuestion->clickedButton() == merge;
        m_mergeQuestion = nullptr;
        // However the question went away, it is no longer asked.
        m_model->setMergeAsk(std::nullopt);
        // Comes after the request is withdrawn: a refresh during the merge would otherwise find a
        // request and no box, and ask again.
        if (merging)
            m_model->merge(dragged, target);
    });
    m_mergeQuestion->open();
}

// Goes by where the mouse was pressed: on the name it starts editing, on the head it opens the
// person, and on the photo count or the margins it does nothing.
void PeopleView::clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // In viewport coordinates like m_pressedAt, and the same rectangle the delegate paints in, so
    // the areas match what is seen.
    const QRect tile = m_grid->visualRect(index);
    const PeopleGrouper::Person &person = m_tiles->person(index.row());
    if (PersonTileDelegate::nameRect(tile).contains(m_pressedAt)) {
        m_model->setEditing(person.id);
        return;
    }
    // The callback may be unset, and then a head does nothing. The last argument is false for a
    // scope starting with an equals sign and true for any other, the empty one included.
    if (PersonTileDelegate::headRect(tile).contains(m_pressedAt) && m_model->open)
        m_model->open(person, m_model->scopeFolder(), !m_model->scope().startsWith(QLatin1Char('=')));
}

// Only notes the position; the press still goes on to the grid, which needs it for its clicks and
// drags.
bool PeopleView::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_grid->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    return QWidget::eventFilter(object, event);
}
