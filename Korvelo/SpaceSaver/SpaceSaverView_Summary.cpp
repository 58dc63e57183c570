/*
 * Turns a list of results into one page: a headline over two bars comparing the totals before and
 * after, or a plain message when nothing got smaller, then chips, failures, a table of savings and
 * the closing buttons. The totals come from a single Summary worked out first, so headline, bars
 * and chips rest on the same figures. The helpers for chips, bars and the table return widgets
 * without a parent, which the page's layouts adopt. The bars are finished later than the rest: an
 * event filter sizes each fill when its band is resized.
 */
#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/SpaceSaver/SpaceSaverTexts.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The base of the other labels here. A `points` of 0 keeps the size FormLabels chose, and wrapping
// is turned off so that file names and amounts stay on one line.
QLabel *text(const QString &words, QWidget *parent, qreal points = 0, bool bold = false)
{
    QLabel *label = FormLabels::label(words, parent);
    label->setText(words);
    label->setWordWrap(false);
    QFont font = label->font();
    if (points > 0)
        font.setPointSizeF(points);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Made without a parent: the chip belongs to no one until the layout it is put in is attached to a
// widget.
QWidget *chip(const QString &words)
{
    QLabel *label = text(words, nullptr, 9);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 5px 10px; }")
                             .arg(SSStyle::card().name(), SSStyle::line().name()));
    return label;
}

// Keeps a bar's fill at its share of the band's width, never thinner than 4 points: the
// band's width is known only once laid out.
class Sizer : public QObject
{
public:
    // Being a child of the band, the filter is deleted with it, so no caller has to keep or delete
    // a Sizer.
    Sizer(QWidget *band, QFrame *fill, double fraction)
        : QObject(band)
        , m_fill(fill)
        , m_fraction(fraction)
    {
        band->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the band alone, which is what makes the cast below valid.
        // With a fraction of 0.25, a band 400 wide gives a fill of 100; with 0.005 the product is
        // 2, and the minimum raises it to 4.
        if (event->type() == QEvent::Resize) {
            const auto *band = static_cast<QWidget *>(watched);
            m_fill->setGeometry(0, 0, std::max(4, int(m_fraction * band->width())), band->height());
        }
        // Returning false lets the band go on to handle its own events, the resize included.
        return false;
    }

private:
    QFrame *m_fill;
    double m_fraction;
};

// A labelled band as wide as its share of the row.
QWidget *bar(const QString &label, double fraction, const QString &value, const QColor &colour)
{
    auto *row = new QWidget;
    // The row carries label and amount as one name, such as "Before 12 MB", because the coloured
    // fill says nothing to a screen reader.
    row->setAccessibleName(label + u' ' + value);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *name = FormLabels::secondary(text(label, row, 9));
    // The fixed widths here and on the amount make the bands of separate rows start and end at the
    // same places, so that their fills can be compared by eye.
    name->setFixedWidth(46);
    layout->addWidget(name);
    auto *band = new QWidget(row);
    band->setFixedHeight(14);
    // The fill is in no layout; its geometry comes from the Sizer alone.
    auto *fill = new QFrame(band);
    fill->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
    layout->addWidget(band, 1);
    QLabel *amount = text(value, row, 9);
    amount->setFixedWidth(60);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(amount);
    new Sizer(band, fill, fraction);
    return row;
}

QWidget *biggestSavings(const QList<SpaceSaver::Result> &results)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    column->addWidget(FormLabels::secondary(text(QStringLiteral("Biggest savings"), box, 9)));
    auto *table = new QFrame(box);
    table->setObjectName(QStringLiteral("table"));
    // The selector names this one frame, so the border is not inherited by the labels inside,
    // which are QFrames too.
    table->setStyleSheet(QStringLiteral("QFrame#table { border: 1px solid %1; border-radius: 10px; }").arg(SSStyle::line().name()));
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<SpaceSaver::Result> top = SpaceSaverTexts::biggest(results);
    for (qsizetype i = 0; i < top.size(); ++i) {
        const SpaceSaver::Result &result = top.at(i);
        auto *row = new QWidget(table);
        row->setAccessibleName(QFileInfo(result.source).fileName());
        // Shades rows 0, 2, 4 and so on, so that neighbouring rows are told apart without lines
        // between them.
        if (i % 2 == 0)
            row->setStyleSheet(QStringLiteral("background: %1;").arg(SSStyle::card().name()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 7, 10, 7);
        line->setSpacing(8);
        line->addWidget(text(QFileInfo(result.source).fileName(), row));
        line->addStretch(1);
        line->addWidget(FormLabels::secondary(text(SpaceSaverModel::mbText(result.before), row)));
        line->addWidget(SSStyle::symbol(Symbols::Symbol::ArrowRight, 9, row->palette().color(QPalette::PlaceholderText),
                                        QStringLiteral("becomes"), row));
        QLabel *after = SSStyle::coloured(text(SpaceSaverModel::mbText(result.after), row), SSStyle::light());
        after->setFixedWidth(64);
        after->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(after);
        rows->addWidget(row);
    }
    column->addWidget(table);
    return box;
}

} // namespace

// The page is returned without a parent, so the caller has to place it in a widget or delete it.
// `smaller` decides between the two forms of the page, and is tested again further down for the
// table.
QWidget *SpaceSaverView::summary(const QList<SpaceSaver::Result> &results)
{
    const SpaceSaverTexts::Summary s = SpaceSaverTexts::Summary::of(results, m_model->jpegs().size());
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (s.smaller >= 1) {
        auto *headline = new QHBoxLayout;
        headline->setSpacing(10);
        headline->addWidget(text(SpaceSaverModel::mbText(s.before - s.after) + QStringLiteral(" saved"), page, 28, true));
        headline->addWidget(FormLabels::secondary(
            text(QString::number(s.percentage()) + QStringLiteral("% smaller") + (s.pixels == 0 ? QStringLiteral(" · same pixels") : QString()),
                 page)),
            0, Qt::AlignBottom);
        headline->addStretch(1);
        column->addLayout(headline);
        column->addWidget(bar(QStringLiteral("Before"), 1, SpaceSaverModel::mbText(s.before), QColor::fromRgbF(0.37f, 0.37f, 0.37f)));
        // The test keeps a total of 0 from being a divisor. Otherwise the "Before" bar is full
        // width and this one is its share: 200 before and 50 after give 0.25.
        column->addWidget(bar(QStringLiteral("After"), s.before < 1 ? 0 : double(s.after) / double(s.before),
                              SpaceSaverModel::mbText(s.after), SSStyle::green()));
    } else {
        column->addWidget(text(QStringLiteral("Nothing to save"), page, 28, true));
        column->addWidget(FormLabels::secondary(text(QStringLiteral("These are already as small as they can go without showing it."), page)));
    }
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString &words : s.chips())
        chips->addWidget(chip(words));
    chips->addStretch(1);
    // Attaching the row to the page's column is what gives the chips their parent.
    column->addLayout(chips);
    // Shows the first four failures at most; mid() simply returns fewer when the list is shorter.
    for (const QString &failure : s.failures.mid(0, 4)) {
        column->addWidget(SSStyle::coloured(text(failure, page, 9), Qt::red));
    }
    if (s.smaller >= 1)
        column->addWidget(biggestSavings(results));
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    // The button needs both conditions: the destination is optional and is dereferenced below.
    if (m_model->place == SpaceSaverModel::Place::copies && m_model->destination) {
        QPushButton *show = FormLabels::button(QStringLiteral("Show in File Manager"), page);
        show->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
        // Copied so that a later click opens the folder as it was when the page was built,
        // whatever the model holds by then.
        const QString folder = *m_model->destination;
        connect(show, &QPushButton::clicked, this, [show, folder] { UnopenedNotice::tell(show, FileManager::showItems({folder})); });
        buttons->addWidget(show);
    }
    buttons->addStretch(1);
    QPushButton *done = FormLabels::button(m_doneTitle, page);
    if (m_doneTitle != u"Done")
        done->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    done->setAccessibleName(m_doneTitle);
    done->setDefault(true);
    done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 14px; border-radius: 6px; }").arg(SSStyle::green().name()));
    // m_close is looked up at the click, not when the page is built.
    connect(done, &QPushButton::clicked, this, [this] { m_close(); });
    buttons->addWidget(done);
    column->addLayout(buttons);
    return page;
}
