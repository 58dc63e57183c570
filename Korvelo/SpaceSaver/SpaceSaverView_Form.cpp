/*
 * Builds the form page and keeps it in step with the model. The builder methods create the widgets
 * once and store those that change in members; their handlers write a choice into the model and
 * tell it so, and leave the redrawing to refreshForm. That method sets each changing widget from
 * the model's values, so it needs all the builders to have run. Because it also writes to the
 * widgets the user edits, the handlers listen to signals of user input, or are blocked while the
 * model's state is shown.
 */
#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include "Korvelo/Common/Controls/ButtonChoice.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/SpaceSaver/SSCard.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/SpaceSaver/SpaceSaverTexts.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *headline(const QString &text, QWidget *parent)
{
    QLabel *label = FormLabels::label(text, parent);
    label->setText(text);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    QLabel *label = FormLabels::secondary(FormLabels::caption(text, parent));
    label->setText(text);
    return label;
}

// A card's first line: its title, and the check mark while it is chosen.
QLabel *titleRow(SSCard *card, QLabel *title)
{
    auto *row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch(1);
    QLabel *check = SSStyle::symbol(Symbols::Symbol::Tick, 14, SSStyle::light(), QStringLiteral("Chosen"), card);
    row->addWidget(check);
    card->content()->addLayout(row);
    // toggled reports changes only, so the mark's first state is set by hand on the next line.
    QObject::connect(card, &QAbstractButton::toggled, check, &QWidget::setVisible);
    check->setVisible(card->isChecked());
    return title;
}

// A card titled `title` (in `colour` when given), its check mark beside the title.
SSCard *titledCard(const QString &title, const std::optional<QColor> &colour = std::nullopt)
{
    // Made without a parent; the layout that sideBySide puts it in gives it one.
    auto *card = new SSCard(title);
    QLabel *heading = headline(title, card);
    titleRow(card, colour ? SSStyle::coloured(heading, *colour) : heading);
    return card;
}

// Two cards side by side, sharing the width.
QWidget *sideBySide(QWidget *left, QWidget *right)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(left);
    layout->addWidget(right);
    return row;
}

QFrame *rounded(const QColor &fill, int radius)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("rounded"));
    // The selector names this one frame, as QLabel is a QFrame too and labels inside would
    // otherwise get the same fill and corners. HexArgb keeps the alpha, which the see-through
    // warning block relies on.
    frame->setStyleSheet(QStringLiteral("QFrame#rounded { background: %1; border-radius: %2px; }").arg(fill.name(QColor::HexArgb)).arg(radius));
    return frame;
}

// A path as its owner reads it: the home folder as "~".
QString shortPath(const QString &path)
{
    // Works on a copy, since replace() changes the string in place: /home/me/Pictures becomes
    // ~/Pictures.
    return QString(path).replace(QDir::homePath(), QStringLiteral("~"));
}

// Clicking into the limit's field chooses the limit.
class FocusChooses : public QObject
{
public:
    FocusChooses(QObject *parent, std::function<void()> choose)
        : QObject(parent)
        , m_choose(std::move(choose))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_choose();
        // Passes the event on unhandled, so the field still takes the focus and shows its cursor.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_choose;
};

} // namespace

QWidget *SpaceSaverView::form()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headerCard());
    column->addWidget(caption(QStringLiteral("Size"), page));
    column->addWidget(sizeCards());
    column->addWidget(warningBlock());
    column->addWidget(caption(QStringLiteral("Where"), page));
    column->addWidget(placeCards());
    // The stretch takes up spare height, which keeps the buttons at the bottom when the warning
    // block is hidden.
    column->addStretch(1);
    column->addWidget(formButtons());
    return page;
}

QWidget *SpaceSaverView::headerCard()
{
    QFrame *card = rounded(SSStyle::card(), 12);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto *folder = new QLabel(card);
    folder->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(22, 22));
    row->addWidget(folder);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // A path such as "/" has no last component, so the whole path serves as the name then. The
    // name is set once here, as the root has no setter in the model.
    const QString rootName = QFileInfo(m_model->root()).fileName().isEmpty() ? m_model->root() : QFileInfo(m_model->root()).fileName();
    QLabel *root = headline(rootName, card);
    root->setWordWrap(false);
    names->addWidget(root);
    // Left empty, like the estimate's labels below, until refreshForm fills it.
    m_count = caption(QString(), card);
    m_count->setAccessibleName(QStringLiteral("Photos in the batch"));
    names->addWidget(m_count);
    row->addLayout(names, 1);
    auto *estimate = new QVBoxLayout;
    estimate->setSpacing(0);
    m_about = caption(QStringLiteral("About"), card);
    m_after = SSStyle::coloured(headline(QString(), card), SSStyle::light());
    m_after->setAccessibleName(QStringLiteral("Size after saving"));
    m_afterArrow = SSStyle::symbol(Symbols::Symbol::ArrowRight, 14, SSStyle::light(), QStringLiteral("Becomes"), card);
    auto *after = new QHBoxLayout;
    after->setSpacing(4);
    after->addWidget(m_afterArrow);
    after->addWidget(m_after);
    m_estimating = new QProgressBar(card);
    // A range of 0 to 0 makes Qt show a busy bar without a percentage, as the estimate reports no
    // progress of its own.
    m_estimating->setRange(0, 0);
    m_estimating->setTextVisible(false);
    m_estimating->setFixedSize(40, 6);
    m_estimating->setAccessibleName(QStringLiteral("Estimating"));
    estimate->addWidget(m_about, 0, Qt::AlignRight);
    estimate->addLayout(after);
    // addLayout takes no alignment, and setAlignment finds only a layout already added, so this
    // has to follow it.
    estimate->setAlignment(after, Qt::AlignRight);
    estimate->addWidget(m_estimating, 0, Qt::AlignRight);
    row->addLayout(estimate);
    return card;
}

QWidget *SpaceSaverView::sizeCards()
{
    m_auto = titledCard(QStringLiteral("Auto"));
    m_auto->content()->addWidget(caption(QStringLiteral("As small as each photo goes with no visible change"), m_auto));
    // clicked comes from the user's action, while toggled would also fire when code changes the
    // checked state, and would send the model's own choice back to it.
    connect(m_auto, &QAbstractButton::clicked, this, [this] { setSize(SpaceSaverModel::Size::automatic); });

    m_max = titledCard(QStringLiteral("Max size"));
    auto *limit = new QHBoxLayout;
    limit->setSpacing(6);
    m_maxText = FormLabels::named(new QLineEdit(m_max), QStringLiteral("Megabytes per photo"));
    m_maxText->setFixedWidth(56);
    m_maxText->setAlignment(Qt::AlignRight);
    // The filter has the field as its parent and is deleted with it. Tabbing into the field
    // chooses the limit as well, since any gain of focus counts.
    m_maxText->installEventFilter(new FocusChooses(m_maxText, [this] { setSize(SpaceSaverModel::Size::max); }));
    // textEdited is not sent for setText(), so refreshForm can write the field without coming back
    // here. The text is stored as typed, even half-finished: "abc" gives no limit until it reads
    // as a number.
    connect(m_maxText, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->maxText = text;
        m_model->choicesChanged();
    });
    limit->addWidget(m_maxText);
    limit->addWidget(caption(QStringLiteral("MB per photo"), m_max));
    limit->addStretch(1);
    m_max->content()->addLayout(limit);
    connect(m_max, &QAbstractButton::clicked, this, [this] { setSize(SpaceSaverModel::Size::max); });
    return sideBySide(m_auto, m_max);
}

QWidget *SpaceSaverView::warningBlock()
{
    QColor fill = SSStyle::amberLine();
    // A faint tint of the line colour, so that the amber text on it stays readable.
    fill.setAlphaF(0.18f);
    m_warning = rounded(fill, 10);
    auto *column = new QVBoxLayout(m_warning);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    m_warningLine = SSStyle::coloured(FormLabels::label(QStringLiteral("Photos too big to fit unseen"), m_warning), SSStyle::amber());
    auto *warningRow = new QHBoxLayout;
    warningRow->setSpacing(6);
    warningRow->addWidget(SSStyle::symbol(Symbols::Symbol::Warning, 14, SSStyle::amber(), QStringLiteral("Warning"), m_warning),
                          0, Qt::AlignTop);
    warningRow->addWidget(m_warningLine, 1);
    column->addLayout(warningRow);
    auto *row = new QHBoxLayout;
    auto *choices = new QVBoxLayout;
    m_tooBig = new QButtonGroup(m_warning);
    for (SpaceSaver::TooBig each : SpaceSaver::allTooBig()) {
        auto *choice = new QRadioButton(m_warning);
        // The enum value doubles as the button's id: the handler below casts it back, and
        // refreshForm finds the button by it. Values must not be -1, which tells Qt to pick an id
        // itself.
        m_tooBig->addButton(choice, int(each));
        choices->addWidget(choice);
    }
    ButtonChoice::onChosen(m_tooBig, this, [this](int id) {
        m_model->tooBig = SpaceSaver::TooBig(id);
        m_model->choicesChanged();
    });
    row->addLayout(choices);
    row->addStretch(1);
    m_recommended = FormLabels::button(QString(), m_warning);
    connect(m_recommended, &QPushButton::clicked, this, [this] {
        // Asked again at the click, so the figure is the model's current one; without a
        // recommendation the click does nothing. Only the text changes, as the warning is shown
        // just when the size limit is already chosen.
        if (const std::optional<int> mb = m_model->recommendedMB()) {
            m_model->maxText = QString::number(*mb);
            m_model->choicesChanged();
        }
    });
    row->addWidget(m_recommended, 0, Qt::AlignTop);
    column->addLayout(row);
    return m_warning;
}

QWidget *SpaceSaverView::placeCards()
{
    m_copies = titledCard(QStringLiteral("Export resized to"));
    m_destination = FormLabels::button(QString(), m_copies);
    m_destination->setFlat(true);
    m_destination->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    m_destination->setAccessibleName(QStringLiteral("Choose folder"));
    // The button takes the mouse click itself, so the card around it is not clicked.
    // pickDestination selects copies once a folder is chosen.
    connect(m_destination, &QPushButton::clicked, this, &SpaceSaverView::pickDestination);
    m_copies->content()->addWidget(m_destination, 0, Qt::AlignLeft);
    connect(m_copies, &QAbstractButton::clicked, this, [this] {
        // Choosing copies does not need a folder yet; refreshForm then shows the hint asking for
        // one.
        m_model->place = SpaceSaverModel::Place::copies;
        m_model->choicesChanged();
    });

    m_originals = titledCard(QStringLiteral("Resize originals"), SSStyle::amber());
    m_originals->setWarning(true);
    m_originals->content()->addWidget(caption(QStringLiteral("Overwrites them in their current folder"), m_originals));
    connect(m_originals, &QAbstractButton::clicked, this, [this] {
        // This only records the choice. No photo is touched before the run starts, and the
        // destination is kept for a switch back to copies.
        m_model->place = SpaceSaverModel::Place::originals;
        m_model->choicesChanged();
    });
    return sideBySide(m_copies, m_originals);
}

QWidget *SpaceSaverView::formButtons()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hint = caption(QStringLiteral("Choose a folder for the resized photos."), row);
    m_hint->setWordWrap(false);
    layout->addWidget(m_hint);
    layout->addStretch(1);
    QPushButton *cancel = FormLabels::button(QStringLiteral("Cancel"), row);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // The action is called without a test, so the host must pass a real one: an empty
    // std::function would throw here. The action for changed originals, by contrast, may be empty.
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    m_save = new QPushButton(row);
    m_save->setDefault(true);
    // A style sheet replaces the native look in the disabled state too, so that state needs its
    // own colours or the button would stay green while greyed out.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 14px; border-radius: 6px; }"
                                         "QPushButton:disabled { background: #3a3b40; color: #8a8a8a; }")
                              .arg(SSStyle::green().name()));
    connect(m_save, &QPushButton::clicked, this, &SpaceSaverView::save);
    layout->addWidget(cancel);
    layout->addWidget(m_save);
    return row;
}

void SpaceSaverView::refreshForm()
{
    const SpaceSaverModel &m = *m_model;
    m_count->setText(SpaceSaverTexts::countLine(m.jpegs().size(), m.totalBytes(), m.others()));
    // Read out after the label's name.
    m_count->setAccessibleDescription(m_count->text());
    // Without an estimate there is no figure, so the label, arrow and size disappear together. The
    // busy bar takes their place only while an estimate is under way, so the two are never shown
    // at once.
    const std::optional<qint64> after = m.estimatedAfter();
    m_about->setVisible(after.has_value());
    m_after->setVisible(after.has_value());
    m_afterArrow->setVisible(after.has_value());
    m_after->setText(after ? SpaceSaverModel::mbText(*after) : QString());
    m_estimating->setVisible(!after && m.estimating());

    const bool max = m.size == SpaceSaverModel::Size::max;
    m_auto->setSelected(!max);
    m_max->setSelected(max);
    // Written only when different, because setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of the number.
    if (m_maxText->text() != m.maxText)
        m_maxText->setText(m.maxText);

    const QList<SpaceSaver::Estimate> tooBig = m.tooBigOnes();
    const std::optional<qint64> limit = m.maxBytes();
    // The warning needs the limit mode, finished estimates, a readable limit and at least one
    // photo above it. The test of the limit also guards its dereference in the loop below, and the
    // non-empty list is what tooBigLabel needs to work out a pixel size.
    m_warning->setVisible(max && m.estimates() && limit && !tooBig.isEmpty());
    // isVisible() would be false until the window is on screen, as in the constructor's refresh;
    // isVisibleTo asks whether the block would show along with this view. While it is hidden its
    // old texts stay, and they are rewritten before it shows again.
    if (m_warning->isVisibleTo(this)) {
        const std::optional<int> recommended = m.recommendedMB();
        m_warningLine->setText(SpaceSaverTexts::warningLine(tooBig, recommended.value_or(0), m.maxText));
        for (SpaceSaver::TooBig each : SpaceSaver::allTooBig()) {
            // The buttons were made from the same allTooBig() list, so each value has one.
            QAbstractButton *choice = m_tooBig->button(int(each));
            choice->setText(SpaceSaverTexts::tooBigLabel(each, tooBig, *limit, m.maxText));
            choice->setAccessibleName(choice->text());
            // Blocks the group's signals for this turn of the loop, so showing the model's choice
            // is not reported as a new one by the user. In an exclusive group Qt ignores
            // unchecking the current button; it gives way when the chosen one is checked.
            const QSignalBlocker showingModel(m_tooBig);
            choice->setChecked(each == m.tooBig);
        }
        // Hidden without a recommendation, so the 0 put in for it on the next line is not seen on
        // the button.
        m_recommended->setVisible(recommended.has_value());
        m_recommended->setText(QStringLiteral("Use %1 MB").arg(recommended.value_or(0)));
        m_recommended->setAccessibleName(m_recommended->text());
    }

    const bool copies = m.place == SpaceSaverModel::Place::copies;
    m_copies->setSelected(copies);
    m_originals->setSelected(!copies);
    m_destination->setText(m.destination ? shortPath(*m.destination) : QStringLiteral("Choose folder…"));
    // The hint is tied to copies alone, as overwriting the originals needs no folder.
    m_hint->setVisible(copies && !m.destination);
    m_save->setText(QStringLiteral("\u2198\u2196 ") + SpaceSaverTexts::saveText(m.totalBytes(), after));
    // The name leaves out the arrows, which a screen reader would otherwise read aloud.
    m_save->setAccessibleName(SpaceSaverTexts::saveText(m.totalBytes(), after));
    // save() tests valid(), which rests on the same whyInvalid(), so the button and the check
    // before a run follow one rule.
    GreyedReason::enable(*m_save, m.whyInvalid());
}
