/*
 * Draws a project as a card and turns clicks on it into calls of the owner's callbacks. Painting
 * records where each stage pill lies, and a mouse press is tested against those rectangles; a
 * press outside them is ignored, so that it travels on to the parent. A pill click and an
 * assistive toggle both end in askStage, which only asks for the change, since the card's copy of
 * the project is const. The stage order ties the drawn pills, their rectangles and their
 * accessible boxes together by index. Buttons exist only on an open card and are placed on resize.
 */
#include "Korvelo/Navigator/ProjectCard.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/Navigator/CardPaint.h"
#include "Platform/Drives/Volumes.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using CardPaint::systemFont;
using CardPaint::white;

namespace {

const QColor green(52, 199, 89);

// Small rounded buttons that fit three to a card in the column's width.
QString buttonStyle(const QColor &bezel)
{
    // HexArgb keeps the bezel's alpha, without which a translucent button would turn opaque. The
    // pressed colour is the same bezel darkened.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; "
                          "padding: 2px 5px; } QPushButton:pressed { background: %2; }")
        .arg(bezel.name(QColor::HexArgb), bezel.darker(130).name(QColor::HexArgb));
}

// An accessible, keyboard-reachable check box for a pill, painted by the card.
class PillAccess : public QAbstractButton
{
public:
    PillAccess(const QString &stage, bool on, QWidget *card)
        : QAbstractButton(card)
    {
        setText(stage);
        setAccessibleName(stage);
        setCheckable(true);
        setChecked(on);
        // The mouse passes through to the card below, whose mousePressEvent does the hit test; a
        // box that took the click would toggle as well.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

ProjectCard::ProjectCard(const Project &project, bool open, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_open(open)
{
    // Only the default: the button's handler reads this member at the time of the click, so a
    // replacement set after construction takes effect.
    reveal = [this](const QString &folder) { UnopenedNotice::tell(this, FileManager::showItems({folder})); };
    setAccessibleName(project.name);
    setAccessibleDescription(kind(project) + QStringLiteral(" · ") + shownDates(project));
    for (int pill = 0; pill < stages.size(); ++pill) {
        // PillAccess sets its checked state in its own constructor, before toggled is connected,
        // so building a card asks for no stage change.
        auto *access = new PillAccess(stages[pill], flag(project, stages[pill]), this);
        // An assistive "press" or "toggle" flips the flag as a click on the pill does: a screen
        // reader's toggle changes the box's state with no click.
        connect(access, &QAbstractButton::toggled, this, [this, pill] { askStage(pill); });
        m_pillAccess.append(access);
    }
    if (!open)
        return;
    addButton(tr("Ingest…"), [this] {
        if (onIngest)
            onIngest(m_project);
    });
    // The first button is the card's main action: it takes the accent colour.
    m_buttons.first()->setStyleSheet(buttonStyle(QColor(10, 132, 255)));
    addButton(tr("People"), [this] {
        if (onPeople)
            onPeople(m_project);
    });
    addButton(tr("Show in File Manager"), [this] { reveal(m_project.folder); });
}

QString ProjectCard::kind(const Project &project)
{
    const auto plural = [](qint64 count, const char *word) {
        return QString::number(count) + QLatin1Char(' ') + QLatin1String(word) +
               (count == 1 ? QString() : QStringLiteral("s"));
    };
    // The wedding flag is tested before video, so it decides the text when both are set. An unset
    // flag counts as false, and missing shoots count as zero, giving "0 shoots".
    if (project.wedding.value_or(false))
        return QStringLiteral("Wedding season · ") + plural(project.shoots ? project.shoots->size() : 0, "shoot");
    return (project.video.value_or(false) ? QStringLiteral("Video") : QStringLiteral("Event")) +
           QStringLiteral(" · ") + plural(project.days, "day");
}

QString ProjectCard::shownDates(const Project &project)
{
    const QString dates = project.datesText();
    // Cuts at the first " (": in "2 May (1 day)" it is at index 5, which leaves "2 May". Text
    // without it is returned whole.
    const qsizetype count = dates.indexOf(QStringLiteral(" ("));
    return count < 0 ? dates : dates.left(count);
}

bool ProjectCard::flag(const Project &project, const QString &stage)
{
    if (stage == stages[0])
        return project.ingested;
    if (stage == stages[1])
        return project.culled;
    return project.delivered;
}

void ProjectCard::setFlag(Project &project, const QString &stage, bool value)
{
    // Must pair stages with fields exactly as flag() does, or a pill would show one field and
    // change another.
    if (stage == stages[0])
        project.ingested = value;
    else if (stage == stages[1])
        project.culled = value;
    else
        project.delivered = value;
}

void ProjectCard::addButton(const QString &title, std::function<void()> action)
{
    auto *button = new QPushButton(title, this);
    button->setAccessibleName(title);
    button->setFont(systemFont(11));
    // Keeps Enter in a surrounding dialog from pressing a card button.
    button->setAutoDefault(false);
    button->setStyleSheet(buttonStyle(white(1, 0.16)));
    connect(button, &QPushButton::clicked, this, std::move(action));
    // The order of adding is the order from left to right in resizeEvent, and the first one gets
    // the accent colour.
    m_buttons.append(button);
}

QRectF ProjectCard::inner() const
{
    // Painting and button placement both start from this rectangle. Cards stacked without spacing
    // therefore show a gap of 6 points, 3 from each.
    return QRectF(rect()).adjusted(6, 3, -6, -3);
}

// The list marks its selected row; the open card is never drawn selected.
bool ProjectCard::highlighted() const
{
    // RowList::selectRow sets this property. Before it has been set the variant is invalid and
    // reads as false.
    return !m_open && property("rowSelected").toBool();
}

// The open card also names the backup drive: the drive that holds the backup folder, or
// the one remembered for it while it is unplugged.
QString ProjectCard::kindLine() const
{
    QString line = kind(m_project);
    if (!m_open || !m_project.backupPath)
        return line;
    QString drive = Volumes::shared().drive(*m_project.backupPath).name();
    // With no name from the drive, the last part of the backup path stands in: "/media/Archive"
    // gives "Archive".
    if (drive.isEmpty())
        drive = QFileInfo(*m_project.backupPath).fileName();
    return line + QStringLiteral(" · backed up to ") + drive;
}

void ProjectCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRectF r = inner();
    double x = r.left() + 10;
    for (QAbstractButton *button : m_buttons) {
        // Each button is 4 wider than its hint and 4 from the next: a hint of 50 gives a width of
        // 54, and the next button starts 58 further right. The top at 28 above the bottom and the
        // height of 22 leave 6 below.
        const int width = button->sizeHint().width() + 4;
        button->setGeometry(int(x), int(r.bottom() - 28), width, 22);
        x += width + 4;
    }
}

void ProjectCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = inner();
    QPainterPath outline;
    outline.addRoundedRect(r, 9, 9);
    paintBody(painter, outline);

    const QColor secondary = highlighted() ? QColor(199, 219, 245) : white(0.66);
    const QString dates = shownDates(m_project);
    const QFont datesFont = systemFont(10.5);
    // The dates are measured first because the name gets what they leave. On a 268 wide card with
    // dates of 80, the name has 268 - 80 - 30 = 158 and ends 9 before the dates begin.
    const double w = QFontMetricsF(datesFont).horizontalAdvance(dates);
    painter.setFont(datesFont);
    painter.setPen(secondary);
    painter.drawText(QRectF(r.right() - 9 - w, r.top() + 9, w + 1, 16), Qt::AlignLeft | Qt::AlignTop, dates);

    const QFont nameFont = systemFont(m_open ? 14 : 13, QFont::DemiBold);
    const QRectF nameRect(r.left() + 12, r.top() + 6, std::max(r.width() - w - 30, 0.0), 18);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(m_project.name, Qt::ElideRight, nameRect.width()));

    const QFont kindFont = systemFont(10.5);
    const QRectF kindRect(r.left() + 12, r.top() + 24, std::max(r.width() - 20, 0.0), 14);
    painter.setFont(kindFont);
    painter.setPen(secondary);
    painter.drawText(kindRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(kindFont).elidedText(kindLine(), Qt::ElideRight, kindRect.width()));

    paintPills(painter, r);
}

void ProjectCard::paintBody(QPainter &painter, const QPainterPath &outline)
{
    const QRectF r = outline.boundingRect();
    // The shadow: a soft dark copy of the outline one point lower.
    for (int spread = 3; spread >= 1; --spread) {
        QPainterPath shade;
        shade.addRoundedRect(r.adjusted(-spread * 0.5, 1 - spread * 0.5, spread * 0.5, 1 + spread * 0.5), 9, 9);
        painter.fillPath(shade, QColor(0, 0, 0, int(0.3 * 255 / (spread + 1))));
    }
    painter.fillPath(outline, white(0.25));

    painter.save();
    // The clip keeps the square-cornered fills inside the rounded outline. It is dropped again
    // before the stroke, whose outer half would otherwise be cut off.
    painter.setClipPath(outline);
    const bool lit = highlighted();
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, lit ? QColor(47, 95, 158) : QColor(77, 78, 80));
    gradient.setColorAt(1, lit ? QColor(40, 84, 141) : QColor(68, 69, 71));
    painter.fillRect(r, gradient);
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), 1), white(1, lit ? 0.18 : 0.09));
    QPainterPath strip;
    strip.addRoundedRect(QRectF(r.left(), r.top() + 8, 3, r.height() - 16), 1.5, 1.5);
    const QColor edge = m_project.video.value_or(false)     ? QColor(163, 124, 255)
                        : m_project.wedding.value_or(false) ? QColor(255, 111, 174)
                                                            : QColor(10, 132, 255);
    painter.fillPath(strip, edge);
    painter.restore();
    painter.strokePath(outline, QPen(QColor(0, 0, 0, 128), 0.5));
}

void ProjectCard::paintPills(QPainter &painter, const QRectF &r)
{
    // Rebuilt on every paint, so presses meet the pills as last drawn; before the first paint
    // there are none to hit.
    m_pillRects.clear();
    const QFont font = systemFont(10);
    painter.setFont(font);
    double x = r.left() + 11;
    for (int pill = 0; pill < stages.size(); ++pill) {
        const bool on = flag(m_project, stages[pill]);
        const double tw = QFontMetricsF(font).horizontalAdvance(stages[pill]);
        // The 20 extra points hold the dot, from 6 to 12, the label's start at 15 and 5 points
        // after it. A label 40 wide makes a pill of 60, and the next one starts 64 further on.
        const QRectF rect(x, r.top() + 42, tw + 20, 16);
        m_pillRects.append(rect);
        // The accessible box gets its place here, so it is where its pill is only after a paint.
        m_pillAccess[pill]->setGeometry(rect.toAlignedRect());
        QPainterPath shape;
        shape.addRoundedRect(rect, 8, 8);
        painter.fillPath(shape, on ? QColor(52, 199, 89, 56) : QColor(0, 0, 0, 56));
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? green : white(1, 0.28));
        painter.drawEllipse(QRectF(rect.left() + 6, rect.center().y() - 3, 6, 6));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(on ? QColor(201, 242, 212) : white(0.8));
        painter.drawText(QRectF(rect.left() + 15, rect.top() + 1.5, tw + 2, 14), Qt::AlignLeft | Qt::AlignTop,
                         stages[pill]);
        x += rect.width() + 4;
    }
}

// A click within 2 points of a pill's drawn edge is the pill's, and goes no further.
void ProjectCard::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    for (int pill = 0; pill < m_pillRects.size(); ++pill) {
        if (m_pillRects[pill].adjusted(-2, -2, 2, 2).contains(at)) {
            // Other mouse buttons on a pill are taken too but change nothing. Pills lie 4 apart
            // and each reaches out by 2, so neighbouring zones meet without overlapping.
            if (event->button() == Qt::LeftButton)
                askStage(pill);
            event->accept();
            return;
        }
    }
    event->ignore();
}

void ProjectCard::askStage(int pill)
{
    // The value asked for is the opposite of the flag in the card's copy, not the accessible box's
    // state. Until a new card replaces this one, asking again requests the same value.
    if (onStage)
        onStage(m_project, stages[pill], !flag(m_project, stages[pill]));
}
