/*
 * Lays out the welcome text in one column of fixed width: header, four steps, a divider and a
 * footer. The constructor does all of it, and addStep() appends to the shared layout, so the order
 * of its calls is the order on screen. The other methods return finished widgets with their clicks
 * already connected. Opening the guide, the mail or the site hands the result to UnopenedNotice
 * together with the clicked button; only the footer's button calls the close callback.
 */
#include "Korvelo/Shell/Home/WelcomeView.h"

#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/Shell/Home/AppInfo.h"
#include "Korvelo/Shell/Home/TextStyles.h"
#include "Korvelo/Shell/Home/ProgramMark.h"
#include "Platform/Desktop/DesktopApps.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *linkButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: palette(link); text-align: left;"));
    return button;
}

QLabel *numberBadge(int number, QWidget *parent)
{
    auto *badge = new QLabel(QString::number(number), parent);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(30, 30);
    badge->setAccessibleName(QString::number(number));
    // A radius of 15, half the 30 px side, turns the square into a circle.
    badge->setStyleSheet(QStringLiteral("background: palette(highlight); color: white; border-radius: 15px; font-weight: 600;"));
    return badge;
}

} // namespace

WelcomeView::WelcomeView(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_close(std::move(close))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(24, 24, 24, 24);
    setFixedWidth(560);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *icon = new QLabel(this);
    icon->setPixmap(ProgramMark::pixmap(*this, 56));
    icon->setFixedSize(56, 56);
    icon->setAccessibleName(tr("Korvelo"));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // A 10 point font gives a 16 point greeting, so the title grows with the window's font.
    titles->addWidget(TextStyles::label(tr("Welcome to Korvelo"), this, font().pointSizeF() * 1.6, 600));
    titles->addWidget(TextStyles::secondary(tr("Four things worth knowing."), this));
    header->addLayout(titles, 1);
    m_layout->addLayout(header);
    m_layout->addSpacing(18);

    addStep(1, tr("Works the way Photo Mechanic users expect"),
            tr("Open a folder or put a card in. Stars, tags, stacks, Preview: the keys you already know."), nullptr);
    addStep(2, tr("Running an event? Create a project"), tr("Projects › + New, in the sidebar."), nullptr);
    addStep(3, tr("Projects do the heavy lifting"),
            tr("Cards come in as batches, everything is backed up, your picks go to Lightroom in their own collections, and "
               "the client's categories are waiting there."),
            guideButton());
    // With no detail text addStep() leaves that line out, and the links stand right under the
    // title.
    addStep(4, tr("Ideas, problems, help"), QString(), contactLinks());

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    m_layout->addSpacing(14);
    m_layout->addWidget(divider);
    m_layout->addSpacing(14);
    m_layout->addWidget(footer());
}

// The badge stands on the left, with title, detail and extra stacked on the right. The badge takes
// 30 and the gap 14 of the 512 inside the margins, which leaves 468 for the text to wrap in. An
// empty detail or a null extra adds nothing.
void WelcomeView::addStep(int number, const QString &title, const QString &detail, QWidget *extra)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(numberBadge(number, this), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    QLabel *heading = TextStyles::label(title, this, 0, 600);
    text->addWidget(heading);
    if (!detail.isEmpty())
        text->addWidget(TextStyles::secondary(detail, this));
    if (extra)
        text->addWidget(extra, 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    // Half the gap goes on each side of a step: two neighbours get 9 + 9 = 18 between them.
    m_layout->addSpacing(9);
    m_layout->addLayout(row);
    m_layout->addSpacing(9);
}

QWidget *WelcomeView::guideButton()
{
    // A theme without this icon gives an empty one, and the button shows just its text.
    auto *button = new QPushButton(QIcon::fromTheme(QStringLiteral("x-office-document")), tr("Open the Event Guide"), this);
    button->setAccessibleName(button->text());
    // Keeps Return with Get Started, the default button, even while this one has the focus.
    button->setAutoDefault(false);
    // The captured button is also the sender, so the pointer is valid whenever this runs.
    connect(button, &QPushButton::clicked, this, [button] { UnopenedNotice::tell(button, AppInfo::openGuide()); });
    return button;
}

QWidget *WelcomeView::contactLinks()
{
    auto *links = new QWidget(this);
    auto *row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QPushButton *mail = linkButton(AppInfo::supportAddress(), links);
    QPushButton *site = linkButton(AppInfo::siteDomain(), links);
    mail->setAutoDefault(false);
    site->setAutoDefault(false);
    connect(mail, &QPushButton::clicked, this, [mail] { UnopenedNotice::tell(mail, AppInfo::writeToUs()); });
    // The label shows the domain, while the click opens AppInfo::site().
    connect(site, &QPushButton::clicked, this, [site] { UnopenedNotice::tell(site, DesktopApps::open(AppInfo::site())); });
    row->addWidget(mail);
    row->addWidget(site);
    return links;
}

QWidget *WelcomeView::footer()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(TextStyles::secondary(tr("Open this again from Help › Welcome to Korvelo."), bar));
    row->addStretch();
    auto *start = new QPushButton(tr("Get Started"), bar);
    start->setAccessibleName(start->text());
    start->setDefault(true);
    // A std::function without a target throws when called, so the constructor must be given a real
    // one.
    connect(start, &QPushButton::clicked, this, [this] { m_close(); });
    row->addWidget(start);
    return bar;
}
