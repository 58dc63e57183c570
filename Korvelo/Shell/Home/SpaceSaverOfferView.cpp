/*
 * Builds the whole offer in the constructor, as one column from top to bottom, out of small
 * methods that each return one finished widget. The dark palette is set before the first child is
 * made, since the labels take their colours from it. After that only the two buttons act:
 * declining calls the close callback at once, while accepting first turns on opening at login and
 * closes only when that succeeds. The problem label is kept in a member because its text changes
 * later.
 */
#include "Korvelo/Shell/Home/SpaceSaverOfferView.h"

#include "Korvelo/Shell/Launch/OpenAtLogin.h"
#include "Korvelo/SpaceSaver/SSStyle.h"
#include "Korvelo/Shell/Home/TextStyles.h"
#include "Platform/Errors/Error.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString css(const QColor &colour)
{
    // HexRgb writes #rrggbb and drops the alpha, so a half-clear colour comes out solid in the
    // style sheet.
    return colour.name(QColor::HexRgb);
}

// A rounded card in Space Saver's colours; `border` of the given style and width.
QFrame *card(QWidget *parent, const QColor &fill, const QColor &border, const QString &borderStyle = QStringLiteral("solid"),
             qreal borderWidth = 1)
{
    auto *frame = new QFrame(parent);
    // The style sheet selects by this object name because QLabel is a QFrame too: a plain QFrame
    // rule would draw the border around the labels inside the card as well.
    frame->setObjectName(QStringLiteral("card"));
    // The first two calls fill %1 and %2 and the last fills %3 and %4, so a width of 1.5 with the
    // style dashed gives "border: 1.5px dashed".
    frame->setStyleSheet(QStringLiteral("QFrame#card { background: %1; border: %2px %3 %4; border-radius: 12px; }")
                             .arg(css(fill))
                             .arg(borderWidth)
                             .arg(borderStyle, css(border)));
    return frame;
}

QWidget *fact(const QString &value, const QString &caption, const QColor &colour, QWidget *parent)
{
    QFrame *frame = card(parent, SSStyle::card(), SSStyle::line());
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(3);
    column->addWidget(SSStyle::coloured(TextStyles::label(value, frame, 18, 600), colour));
    column->addWidget(TextStyles::secondary(caption, frame, true));
    return frame;
}

} // namespace

SpaceSaverOfferView::SpaceSaverOfferView(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_close(std::move(close))
    , m_problem(nullptr)
{
    setFixedWidth(620);
    // Without this a child widget leaves its background to its parent, and the dark Window colour
    // set below would not be painted.
    setAutoFillBackground(true);
    // Must come before the first label: TextStyles::secondary() copies the placeholder colour when
    // it makes a label, and facts() reads the text colour. The alpha of 150 out of 255 makes
    // secondary lines about 59 % white.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SSStyle::bg());
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 150));
    setPalette(palette);

    m_problem = TextStyles::problem(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header());
    layout->addWidget(facts());
    layout->addWidget(TextStyles::label(tr("Run it straight from the launcher"), this, 0, 600));
    layout->addWidget(illustrations());
    layout->addWidget(TextStyles::secondary(tr("For this, Korvelo opens quietly when you log in: no windows, very little memory. "
                                               "You can change it any time in Settings."),
                                            this));
    // Hidden until a failure, and a hidden widget takes no room in the layout, so the space opens
    // only when there is something to say.
    layout->addWidget(m_problem);
    layout->addWidget(buttons());
    QLabel *footnote = TextStyles::secondary(tr("Either way, Space Saver is in File › Space Saver whenever Korvelo is open."), this, true);
    footnote->setAlignment(Qt::AlignCenter);
    layout->addWidget(footnote);
}

QString SpaceSaverOfferView::problem() const
{
    return m_problem->text();
}

QWidget *SpaceSaverOfferView::header()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *icon = new QLabel(QStringLiteral("⇲"), row);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    icon->setAccessibleName(tr("Space Saver"));
    icon->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; font-size: 20pt; font-weight: 600;")
                            .arg(css(SSStyle::green())));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(TextStyles::label(tr("Korvelo comes with Space Saver – a JPEG compression tool"), row, 17, 600));
    titles->addWidget(TextStyles::secondary(tr("Make folders of JPEGs a fraction of the size, at the same pixel size."), row));
    layout->addLayout(titles, 1);
    return row;
}

// Equal stretch shares the row evenly: 620 less two margins of 24 and two gaps of 10 leaves 552,
// so 184 for each card as long as its text fits.
QWidget *SpaceSaverOfferView::facts()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QColor primary = palette().color(QPalette::WindowText);
    layout->addWidget(fact(QStringLiteral("347 → 129 MB"), tr("21 event photos, 3 seconds"), SSStyle::light(), row), 1);
    layout->addWidget(fact(tr("Same pixels"), tr("No visible change at 100%"), primary, row), 1);
    layout->addWidget(fact(tr("Or a max size"), tr("Every photo under 15 MB"), primary, row), 1);
    return row;
}

// The menu picture keeps its fixed 220 and the drop window takes the rest, 572 - 220 - 12 = 340.
// Top alignment lets each keep its own height instead of stretching to the taller one.
QWidget *SpaceSaverOfferView::illustrations()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(launcherMenuPicture(), 0, Qt::AlignTop);
    layout->addWidget(dropWindowPicture(), 1, Qt::AlignTop);
    return row;
}

// A picture of the launcher icon's menu; nothing in it responds to the pointer.
QWidget *SpaceSaverOfferView::launcherMenuPicture()
{
    QFrame *frame = card(this, SSStyle::card(), SSStyle::line());
    frame->setFixedWidth(220);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    QLabel *highlighted = TextStyles::label(QStringLiteral("✦ Space Saver"), frame);
    // The 8 px side padding matches the side margins of the plain items below, so all the texts
    // start on one line.
    highlighted->setStyleSheet(QStringLiteral("background: palette(highlight); color: white; border-radius: 6px; padding: 5px 8px;"));
    column->addWidget(highlighted);
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    column->addSpacing(4);
    column->addWidget(divider);
    column->addSpacing(4);
    for (const QString &item : {tr("Options"), tr("Show All Windows"), tr("Hide"), tr("Quit")}) {
        QLabel *label = TextStyles::label(item, frame);
        label->setContentsMargins(8, 3, 8, 3);
        column->addWidget(label);
    }
    QLabel *caption = TextStyles::secondary(tr("Right-click the launcher icon"), frame, true);
    caption->setContentsMargins(8, 4, 8, 0);
    column->addWidget(caption);
    return frame;
}

// A picture of Space Saver's drop window; it takes no drops.
QWidget *SpaceSaverOfferView::dropWindowPicture()
{
    QFrame *frame = card(this, SSStyle::tint(), SSStyle::light(), QStringLiteral("dashed"), 1.5);
    frame->setMinimumHeight(128);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignCenter);
    QLabel *symbol = SSStyle::coloured(TextStyles::label(QStringLiteral("🖼"), frame, 30, 300), SSStyle::light());
    for (QLabel *label : {symbol, TextStyles::label(tr("Drop folders or photos"), frame, 0, 600),
                          TextStyles::secondary(tr("Just this window, not the whole app"), frame, true)}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    return frame;
}

QWidget *SpaceSaverOfferView::buttons()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *decline = new QPushButton(tr("No thanks, I'll use it from the menu"), row);
    auto *accept = new QPushButton(tr("That's handy, I'll have that available at login"), row);
    // In a dialog a focused auto-default button takes over Return; with that turned off, Return
    // stays with the accept button even while this one has the focus.
    decline->setAutoDefault(false);
    accept->setDefault(true);
    accept->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 6px; border-radius: 6px;").arg(css(SSStyle::green())));
    for (QPushButton *button : {decline, accept}) {
        button->setAccessibleName(button->text());
        layout->addWidget(button, 1);
    }
    connect(decline, &QPushButton::clicked, this, [this] { m_close(); });
    connect(accept, &QPushButton::clicked, this, &SpaceSaverOfferView::accept);
    return row;
}

// Only a set() that comes back without an error reaches the close: a failure leaves its sentence
// in the label and returns, so the same button can be tried again.
void SpaceSaverOfferView::accept()
{
    try {
        OpenAtLogin::set(true);
    } catch (const Korvelo::Error &error) {
        TextStyles::showProblem(m_problem, error.sentence());
        return;
    }
    // A closed offer comes back as it was left, so the sentence of an earlier failed try has to go
    // first.
    TextStyles::showProblem(m_problem, QString());
    m_close();
}
