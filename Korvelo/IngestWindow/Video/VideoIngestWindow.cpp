/*
 * Lays out the video ingest window and keeps it in step with its model. The constructor builds the
 * widgets once and connects the model's change signals to refresh(), which redraws the
 * destination, the cards and the bottom row together. User actions call the model and do not
 * redraw anything themselves; the change comes back through a signal. Card rows are kept by url
 * and reused between redraws, while the timeline buttons are made anew each time.
 */
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/IngestWindow/Video/VideoCardRow.h"
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Needs a widget that has no layout yet, since Qt refuses a second one. The margins are zeroed so
// that nested rows line up with the column around them.
QHBoxLayout *plainRow(QWidget *on, int spacing = 8)
{
    auto *row = new QHBoxLayout(on);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

VideoIngestWindow::VideoIngestWindow(VideoIngestModel &model, std::function<void()> showClock, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_showClock(std::move(showClock))
{
    // addFolder() asks through this member, so assigning another function replaces the panel.
    // window() is looked up when the panel opens, by which time this widget may sit inside a host
    // window; looked up here, it could still be the widget itself.
    chooseFolder = [this](const QString &title) { return FolderPanel::choose(window(), title); };
    setObjectName(QStringLiteral("videoIngest"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(titleRow());
    column->addWidget(projectRows());
    column->addWidget(folderRows());
    column->addWidget(divider());
    auto *cardsTitle = new QLabel(QStringLiteral("Cards"));
    QFont headline = cardsTitle->font();
    headline.setBold(true);
    cardsTitle->setFont(headline);
    column->addWidget(cardsTitle);
    m_hint = new QLabel(QString::fromUtf8("Insert a video card (Sony, Canon, Blackmagic, GoPro, DJI\u2026), or add a folder of clips."));
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_hint);

    auto *cardList = new QWidget;
    m_cards = new QVBoxLayout(cardList);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    // The stretch goes in first, and refreshCards() inserts rows in front of it, which packs them
    // at the top of the list.
    m_cards->addStretch();
    auto *scroll = new QScrollArea;
    // The list has its layout before it is handed over, as QScrollArea requires for the contents
    // to show. The scroll area then owns the list.
    scroll->setWidget(cardList);
    // Lets the list widen with the window instead of keeping its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);

    m_addFolder = new QPushButton(QString::fromUtf8("Add a Folder of Clips\u2026"));
    connect(m_addFolder, &QPushButton::clicked, this, &VideoIngestWindow::addFolder);
    column->addWidget(m_addFolder, 0, Qt::AlignLeft);
    column->addWidget(clockTip());
    column->addWidget(divider());
    column->addWidget(bottomRow());

    // The loop deduces one type for the whole list, so a signal added here needs the same
    // signature as the others; one with different arguments needs its own connect().
    for (auto signal : {&VideoIngestModel::cardsChanged, &VideoIngestModel::projectModeChanged,
                        &VideoIngestModel::projectChanged, &VideoIngestModel::destinationChanged,
                        &VideoIngestModel::backupChanged, &VideoIngestModel::runningChanged,
                        &VideoIngestModel::finishedChanged, &VideoIngestModel::writingReportsChanged,
                        &VideoIngestModel::timelinesChanged, &VideoIngestModel::ownersChangedChanged,
                        &VideoIngestModel::startFailureChanged})
        connect(&m_model, signal, this, &VideoIngestWindow::refresh);
    // Signals tell of later changes only, so the first drawing is made by hand. It has to come
    // after the widgets are built, because the refresh methods use their pointers unchecked.
    refresh();
}

HostedWindow *VideoIngestWindow::make(const QStringList &extra, std::function<void()> showClock)
{
    // The model lives as long as the window: both for the life of the process.
    auto *model = new VideoIngestModel(extra);
    // The view holds the model by reference, so the model has to exist before it.
    auto *window = new HostedWindow(QStringLiteral("Ingest Video"), QSize(820, 620), QStringLiteral("KorveloVideoIngest"),
                                    new VideoIngestWindow(*model, std::move(showClock)));
    model->setParent(window);
    return window;
}

QWidget *VideoIngestWindow::titleRow()
{
    auto *line = new QWidget;
    auto *row = plainRow(line);
    auto *title = new QLabel(QStringLiteral("Ingest Video"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    row->addWidget(title);
    row->addStretch();
    m_mode = new QButtonGroup(line);
    // The button's id carries the mode: 0 for a plain ingest, 1 for a project. The handler below
    // compares with 1, so the two have to change together.
    for (const auto &[text, project] : {std::pair{"Just Ingest", false}, std::pair{"Project Ingest", true}}) {
        auto *segment = new QPushButton(QString::fromLatin1(text));
        segment->setCheckable(true);
        m_mode->addButton(segment, project ? 1 : 0);
        row->addWidget(segment);
    }
    m_mode->setExclusive(true);
    ButtonChoice::onChosen(m_mode, this, [this](int id) { m_model.setProjectMode(id == 1); });
    return line;
}

QWidget *VideoIngestWindow::bottomRow()
{
    auto *line = new QWidget;
    auto *row = plainRow(line);
    m_status = new QLabel;
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_status->setAccessibleName(QStringLiteral("Status"));
    row->addWidget(m_status);
    row->addStretch();
    m_timelines = new QWidget;
    // The holder gets its layout now although it is still empty: refreshBottom() adds buttons
    // through m_timelines->layout() and does not check for null.
    plainRow(m_timelines);
    row->addWidget(m_timelines);
    m_start = new QPushButton(QStringLiteral("Start Copying"));
    m_start->setDefault(true);
    m_start->setAutoDefault(true);
    connect(m_start, &QPushButton::clicked, this, &VideoIngestWindow::startOrStop);
    row->addWidget(m_start);
    return line;
}

QWidget *VideoIngestWindow::clockTip()
{
    auto *tip = new QFrame;
    tip->setFrameShape(QFrame::StyledPanel);
    auto *row = plainRow(tip, 10);
    // Replaces the zero margins from plainRow(), because this row sits inside a visible frame.
    row->setContentsMargins(10, 10, 10, 10);
    auto *text = new QLabel(QStringLiteral(
        "To sync cameras: film the Camera Clock for 5 seconds, the code filling about a quarter of the frame, before "
        "handing in a card (and first thing, to see how far each camera drifts)."));
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    auto *show = new QPushButton(QStringLiteral("Show Camera Clock"));
    connect(show, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_showClock)
            m_showClock();
    });
    // The text takes the spare width and wraps within it, and the button keeps its own size.
    row->addWidget(text, 1);
    row->addWidget(show);
    return tip;
}

void VideoIngestWindow::addFolder()
{
    // An empty answer means no folder was chosen, and the model is left as it is.
    if (const auto folder = chooseFolder(QString::fromUtf8("Add a Folder of Clips\u2026")))
        m_model.add(*folder, false);
}

// One button does both jobs, and the choice is made from the model's state at the click, not from
// the button's label, which refreshBottom() sets from the same running() value.
void VideoIngestWindow::startOrStop()
{
    if (!m_model.running()) {
        m_model.start();
        return;
    }
    // Stopping only asks the run to cancel. The button and the rows change later, when the model
    // signals it.
    if (m_model.run())
        m_model.run()->cancel();
}

void VideoIngestWindow::refresh()
{
    refreshDestination();
    refreshCards();
    refreshBottom();
}

// Matches the rows to the model's cards: rows of vanished cards go, the others are kept and moved
// if needed, and new ones are made. Keeping a row keeps its name field's focus and cursor, so a
// redraw does not interrupt typing.
void VideoIngestWindow::refreshCards()
{
    const QList<VideoIngestModel::Card> &cards = m_model.cards();
    m_hint->setVisible(cards.isEmpty());
    m_addFolder->setEnabled(!m_model.running());
    QStringList listed;
    for (const VideoIngestModel::Card &card : cards)
        listed.append(card.url);
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        if (listed.contains(row.key())) {
            ++row;
            continue;
        }
        // Deleting the widget also takes it out of the layout. erase() returns the next entry, so
        // the loop must not step forward again on this path.
        delete row.value();
        row = m_rows.erase(row);
    }
    const auto rolls = m_model.rolls();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // Looking up a new url inserts a null pointer, and the reference lets the new row be
        // stored straight into the map.
        VideoCardRow *&row = m_rows[cards[i].url];
        if (!row)
            row = new VideoCardRow(m_model, cards[i].url);
        // A new row has index -1 and is inserted too. If the rows stand A, B and the model says B,
        // A, then B is moved to 0 at the first step, and A is already at 1 at the second.
        if (m_cards->indexOf(row) != int(i))
            m_cards->insertWidget(int(i), row); // in the model's order, the stretch kept last
        std::optional<QString> folder;
        // A card missing from the plan leaves the folder unset, which hides the roll text; value()
        // alone would give an empty string instead.
        if (rolls && rolls->folders.contains(cards[i].url))
            folder = rolls->folders.value(cards[i].url);
        row->show(cards[i], folder);
    }
}

void VideoIngestWindow::refreshBottom()
{
    const std::optional<QString> status = VideoIngestTexts::status(m_model);
    m_status->setVisible(status.has_value());
    m_status->setText(status.value_or(QString()));
    // The old buttons are deleted at once, before the new ones are added, so none is listed twice.
    // Only direct children are searched.
    qDeleteAll(m_timelines->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly));
    for (const QString &timeline : m_model.timelines()) {
        auto *open = new QPushButton(QStringLiteral("Open ") + QFileInfo(timeline).completeBaseName());
        // The path is captured by value, because the loop's reference is gone by the time of a
        // click.
        connect(open, &QPushButton::clicked, this, [open, timeline] { UnopenedNotice::tell(open, FileManager::showItems({timeline})); });
        m_timelines->layout()->addWidget(open);
    }
    const bool running = m_model.running();
    m_start->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start Copying"));
    // The button stays enabled during a run even if the model reports a problem, so that the run
    // can still be stopped. Otherwise a problem disables it, and the tooltip gives the reason.
    m_start->setEnabled(running || !m_model.problem());
    m_start->setToolTip(running ? QString() : m_model.problem().value_or(QString()));
}
