/*
 * Builds the sheet's controls once and from then on rewrites them from the model. A choice in a
 * control calls a setter of the model, and the model's changed signal brings the result back
 * through refresh(), so the handlers don't update widgets themselves. The destination rows are the
 * exception to the fixed controls: they are deleted and built anew at each refresh. Buttons that
 * lead on, to the copy or to a review, go through leaveThen(), which closes the sheet before the
 * next step runs.
 */
#include "Korvelo/Selects/SelectsView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Windows/SheetKeys.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/Selects/LightroomSection.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Only for words that take a plain "s": 1 gives "1 stack", while 0 and 2 give "0 stacks" and "2
// stacks".
QString plural(qsizetype count, const QString &one)
{
    return QString::number(count) + u' ' + one + (count == 1 ? QString() : QStringLiteral("s"));
}

// The grey box the destinations and the Lightroom section sit in.
void shade(QWidget *box)
{
    // Without this a plain child widget doesn't paint its Window colour, and the palette below
    // would have no visible effect. The grey is mostly transparent, so it tints whatever
    // background lies beneath it.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.5, 0.5, 0.5, 0.12));
    box->setPalette(palette);
}

} // namespace

// The initialisers run in the order the header declares the members, so m_box has to stay declared
// before m_rows, whose layout is installed on it. Widgets created here without a parent are
// adopted when their layouts join the column. The two Review callbacks may be empty, as their
// buttons test them, but close is called unchecked.
SelectsView::SelectsView(std::shared_ptr<SelectsModel> model, Action close, Action copy, Review show, Review review,
                         QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_copy(std::move(copy))
    , m_show(std::move(show))
    , m_review(std::move(review))
    , m_which(FormLabels::named(new QComboBox, QStringLiteral("Picks")))
    , m_stars(FormLabels::named(new QComboBox, QStringLiteral("Minimum rating")))
    , m_class(FormLabels::named(new QComboBox, QStringLiteral("Colour label")))
    , m_box(FormLabels::named(new QWidget, QStringLiteral("Destinations")))
    , m_rows(new QVBoxLayout(m_box))
    , m_backup(FormLabels::secondary(FormLabels::label(QStringLiteral("Backup"), this)))
    , m_already(FormLabels::secondary(FormLabels::label(QStringLiteral("Already in Selects"), this)))
    , m_live(new QWidget)
    , m_liveText(FormLabels::orange(FormLabels::label(QStringLiteral("Live requests left out"), this)))
    , m_include(FormLabels::named(new QPushButton(QStringLiteral("Include them")), QStringLiteral("Include them")))
    , m_leaveOut(FormLabels::named(new QPushButton(QStringLiteral("Leave them out")), QStringLiteral("Leave them out")))
    , m_checking(FormLabels::secondary(FormLabels::label(QStringLiteral("Same-stack check"), this)))
    , m_similar(new QWidget)
    , m_similarText(FormLabels::label(QStringLiteral("Picks from the same stack"), this))
    , m_cancel(FormLabels::button(QStringLiteral("Cancel"), this))
    , m_copyButton(FormLabels::named(new QPushButton, QStringLiteral("Copy")))
{
    setAccessibleName(QStringLiteral("Copy to Selects"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto *title = FormLabels::named(new QLabel(QStringLiteral("Copy to Selects")), QStringLiteral("Copy to Selects"));
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    column->addWidget(title);
    addRule(column);

    m_rows->setContentsMargins(10, 10, 10, 10);
    m_rows->setSpacing(4);
    shade(m_box);
    column->addWidget(m_box);
    column->addWidget(m_backup);
    column->addWidget(m_already);
    if (m_model->project)
        column->addWidget(new LightroomSection(m_model, this));
    addLive(column);
    addSimilar(column);
    column->addStretch();
    addButtons(column);

    connect(m_model.get(), &SelectsModel::changed, this, &SelectsView::refresh);
    // The signal reports later changes only, so the first state is filled in by hand, once the
    // controls are all in place.
    refresh();
}

void SelectsView::addRule(QVBoxLayout *column)
{
    m_which->addItems(SelectsRule::texts());
    // The star count travels as item data, because the index is one less: index 2 is three stars.
    // The handlers below and refresh() both go by the data, not the index.
    for (int stars = 1; stars <= 5; ++stars)
        m_stars->addItem(QString(stars, QChar(0x2605)), stars);
    const ColorClasses classes = ColorClasses::current();
    // A class without a name of its own is listed by its number, so the list has eight entries in
    // any case.
    for (int number = 1; number <= 8; ++number)
        m_class->addItem(classes.name(number).value_or(QString::number(number)), number);
    // The index is cast straight to the enum, so SelectsRule::texts() must list the rules in the
    // order of Which, counted from 0. The activated signal comes only from the user's choice, so
    // setCurrentIndex() in refresh() doesn't call the setters again.
    connect(m_which, &QComboBox::activated, this, [this](int index) { m_model->setWhich(SelectsModel::Which(index)); });
    connect(m_stars, &QComboBox::activated, this,
            [this](int index) { m_model->setMinStars(m_stars->itemData(index).toInt()); });
    connect(m_class, &QComboBox::activated, this,
            [this](int index) { m_model->setColorClass(m_class->itemData(index).toInt()); });
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Picks:")));
    row->addWidget(m_which);
    row->addWidget(m_stars);
    row->addWidget(m_class);
    row->addStretch();
    column->addLayout(row);
}

void SelectsView::addLive(QVBoxLayout *column)
{
    auto *block = new QVBoxLayout(m_live);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    block->addWidget(m_liveText);
    auto *choice = new QButtonGroup(this);
    for (QPushButton *button : {m_include, m_leaveOut}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        // The comparison becomes the button's id: 1 for "Include them", 0 for "Leave them out".
        // The handler below reads the choice back from that id.
        choice->addButton(button, button == m_include);
    }
    ButtonChoice::onChosen(choice, this, [this](int include) { m_model->setIncludeLive(include == 1); });
    auto *showMe = FormLabels::button(QStringLiteral("Show Me"), this);
    connect(showMe, &QPushButton::clicked, this, [this] {
        const QList<int> photos = m_model->liveNotPicked();
        const QString label = QStringLiteral("Reviewing ") + plural(photos.size(), QStringLiteral("live-request photo"))
                              + QStringLiteral(" you didn't pick");
        // Captures copies of the callback, the photos and the label rather than this, since the
        // view may be gone once the sheet has closed.
        leaveThen([show = m_show, photos, label] {
            if (show)
                show(photos, label);
        });
    });
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_include);
    row->addWidget(m_leaveOut);
    row->addSpacing(10);
    row->addWidget(showMe);
    row->addStretch();
    block->addLayout(row);
    column->addWidget(m_live);
}

void SelectsView::addSimilar(QVBoxLayout *column)
{
    m_checking->setText(QStringLiteral("Checking for picks from the same stack\u2026"));
    column->addWidget(m_checking);
    auto *row = new QHBoxLayout(m_similar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_similarText, 1);
    auto *reviewThem = FormLabels::button(QStringLiteral("Review Them"), this);
    connect(reviewThem, &QPushButton::clicked, this, [this] {
        QList<int> photos;
        // Joins the groups into one list for the grid; groups of 3 and 2 photos give "Reviewing 5
        // picks from 2 stacks".
        for (const QList<int> &group : m_model->similar())
            photos += group;
        const QString label = QStringLiteral("Reviewing %1 picks from ").arg(photos.size())
                              + plural(m_model->similar().size(), QStringLiteral("stack"));
        leaveThen([review = m_review, photos, label] {
            if (review)
                review(photos, label);
        });
    });
    row->addWidget(reviewThem);
    column->addWidget(m_similar);
}

void SelectsView::addButtons(QVBoxLayout *column)
{
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_close(); });
    m_copyButton->setDefault(true);
    // m_copy is a member passed by reference, which is why leaveThen() has to take its own copy
    // before closing.
    connect(m_copyButton, &QPushButton::clicked, this, [this] { leaveThen(m_copy); });
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    row->addWidget(m_copyButton);
    column->addLayout(row);
}

void SelectsView::keyPressEvent(QKeyEvent *event)
{
    // Keys the sheet has no answer for go on to the base class, which ignores them so that a
    // parent can have them.
    if (!SheetKeys::answer(event, m_cancel, m_copyButton))
        QWidget::keyPressEvent(event);
}

void SelectsView::leaveThen(const std::function<void()> &action)
{
    // The action may end this view with the sheet: keep it alive through both calls.
    const std::function<void()> kept = action;
    // From here on only the local copy may be used, no member: closing can destroy the view.
    m_close();
    if (kept)
        kept();
}

// New photos decide the title even when others are there already: 3 new and 5 already there give
// "Copy 3 Photos", 0 and 5 give "Update Selects", and 0 and 0 give "Copy".
QString SelectsView::copyTitle(int fresh, int already)
{
    if (fresh > 0)
        return QStringLiteral("Copy ") + GroupedNumber::text(fresh) + QStringLiteral(" Photo")
               + (fresh == 1 ? QString() : QStringLiteral("s"));
    return already > 0 ? QStringLiteral("Update Selects") : QStringLiteral("Copy");
}

void SelectsView::refresh()
{
    m_which->setCurrentIndex(int(m_model->which()));
    m_stars->setVisible(m_model->which() == SelectsModel::Which::stars);
    // findData() turns the number back into an index, so a minimum of 3 selects index 2; a number
    // not in the list gives -1, which leaves the box without a selection.
    m_stars->setCurrentIndex(m_stars->findData(m_model->minStars()));
    m_class->setVisible(m_model->which() == SelectsModel::Which::label);
    m_class->setCurrentIndex(m_class->findData(m_model->colorClass()));
    refreshDestinations();
    refreshLive();
    refreshSimilar();
}

void SelectsView::refreshDestinations()
{
    // A layout item doesn't own its widget, so both are deleted. For an item without a widget the
    // first delete gets null and does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Must come before overview(), which would otherwise make the plan right here and hold up the
    // window while it reads the folders. The button stays disabled meanwhile; when the plan
    // arrives, the next refresh takes the other path.
    if (!m_model->planReady()) {
        const QString looking = QStringLiteral("Looking in the Selects folders\u2026");
        m_rows->addWidget(FormLabels::secondary(FormLabels::named(new QLabel(looking), looking)));
        m_already->hide();
        m_copyButton->setText(copyTitle(0, 0));
        m_copyButton->setAccessibleName(m_copyButton->text());
        m_copyButton->setEnabled(false);
        Unavailable::mark(*m_copyButton, looking);
        return;
    }
    const QList<SelectsOverview::Destination> &rows = m_model->overview().destinations;
    int fresh = 0;
    int already = 0;
    if (rows.isEmpty())
        m_rows->addWidget(FormLabels::secondary(FormLabels::named(new QLabel(QStringLiteral("No photos to copy.")),
                                                                  QStringLiteral("No photos to copy."))));
    // The totals for the button and the "already" line are summed while the rows are built. Rows
    // with 3 new and 2 there, and 0 new and 4 there, make 3 and 6: "Copy 3 Photos" and "6 already
    // in Selects".
    for (const SelectsOverview::Destination &row : rows) {
        fresh += row.fresh;
        already += row.already;
        auto *line = FormLabels::named(new QWidget, row.folder);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *folder = FormLabels::named(new QLabel, row.folder);
        // Cut in the middle, so the start of the path and its last folder both stay readable
        // within 340 pixels; the tooltip has the whole path.
        folder->setText(folder->fontMetrics().elidedText(row.folder, Qt::ElideMiddle, 340));
        folder->setToolTip(row.folder);
        QString counts = GroupedNumber::text(row.fresh) + QStringLiteral(" new");
        if (row.already > 0)
            counts += QStringLiteral(", ") + GroupedNumber::text(row.already) + QStringLiteral(" already there");
        layout->addWidget(folder);
        layout->addStretch();
        layout->addWidget(FormLabels::secondary(FormLabels::named(new QLabel(counts), counts)));
        m_rows->addWidget(line);
    }
    m_backup->setText(QStringLiteral("Copies, with their sidecars, each checked against the original. The originals "
                                     "stay where they are. ")
                      + m_model->backupLine());
    m_already->setVisible(already > 0);
    m_already->setText(GroupedNumber::text(already)
                       + QStringLiteral(" already in Selects: only their stars and labels are updated."));
    m_copyButton->setText(copyTitle(fresh, already));
    m_copyButton->setAccessibleName(m_copyButton->text());
    // Photos that are all in Selects already still count as work, since their stars and labels get
    // updated; the reason is given only when both counts are 0.
    Unavailable::mark(*m_copyButton,
                      fresh + already > 0 ? std::nullopt : std::optional(QStringLiteral("No photos to copy.")));
}

void SelectsView::refreshLive()
{
    const QList<int> left = m_model->liveNotPicked();
    m_live->setVisible(!left.isEmpty());
    m_liveText->setText(plural(left.size(), QStringLiteral("photo"))
                        + QStringLiteral(" from this batch went out as live requests but ")
                        + (left.size() == 1 ? QStringLiteral("isn't") : QStringLiteral("aren't"))
                        + QStringLiteral(" in your picks."));
    // Keeps the group silent while its buttons are set from the model, so showing a state isn't
    // taken for a choice by the user.
    const QSignalBlocker showingModel(m_include->group());
    // Both calls are needed. In an exclusive group the checked button can't be unchecked directly,
    // so switching to "Leave them out" takes effect through the second call, which unchecks the
    // first button.
    m_include->setChecked(m_model->includeLive());
    m_leaveOut->setChecked(!m_model->includeLive());
}

void SelectsView::refreshSimilar()
{
    const QList<QList<int>> &groups = m_model->similar();
    // While a check runs only the "Checking" line shows; afterwards it gives way to the warning,
    // or to nothing when no groups were found.
    m_checking->setVisible(!m_model->similarChecked());
    m_similar->setVisible(m_model->similarChecked() && !groups.isEmpty());
    qsizetype photos = 0;
    for (const QList<int> &group : groups)
        photos += group.size();
    m_similarText->setText(QStringLiteral("%1 of these come from the same stack (").arg(photos)
                           + plural(groups.size(), QStringLiteral("stack")) + QStringLiteral(")."));
}
