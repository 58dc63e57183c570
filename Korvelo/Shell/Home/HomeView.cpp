/*
 * Lays out the Home screen and paints its ground. The constructor stacks header, tile grid and
 * launch box, then calls layTiles, which runs again on every resize to choose the column count,
 * grid width and tile heights. The look is not stored here: this view and its tiles read the
 * setting while painting, so a change to it needs only a repaint. The launch box writes its own
 * setting directly.
 */
#include "Korvelo/Shell/Home/HomeView.h"

#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/Shell/Home/HomeTileView.h"
#include "Korvelo/Shell/Home/ProgramMark.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

constexpr int edge = 32;
constexpr int columnMinimum = 290;
constexpr int columnMaximum = 330;
constexpr int columnGap = 16;
// Four columns at most: on a wide screen two rows of tiles, none clipped by a short one.
constexpr int gridMaximum = 4 * columnMaximum + 3 * columnGap;
constexpr int headerMaximum = 980;

const QString newLookKey = QStringLiteral("newLook");
const QString atLaunchKey = QStringLiteral("showHomeAtLaunch");

struct Glow
{
    QColor colour;
    QPointF centre; // fractions of the width and height
    qreal radius;   // a fraction of the width
};

// Expects an area that starts at (0, 0), as the centres are worked out from width and height
// alone. The third centre lies below the bottom edge, so only the upper part of that glow can
// show: in an area 1000 by 700 it sits at y 770 with radius 500 and reaches up to y 270.
void paintGlows(QPainter &painter, const QRectF &area)
{
    const Glow glows[] = {
        {PanelColors::rgb(0.04, 0.52, 1.0, 0.24), {0.18, 0.22}, 0.42},
        {PanelColors::rgb(1.0, 0.55, 0.24, 0.17), {0.86, 0.30}, 0.42},
        {PanelColors::rgb(0.47, 0.35, 1.0, 0.15), {0.50, 1.10}, 0.50},
    };
    for (const Glow &glow : glows) {
        const QPointF centre(area.width() * glow.centre.x(), area.height() * glow.centre.y());
        QRadialGradient gradient(centre, area.width() * glow.radius);
        gradient.setColorAt(0, glow.colour);
        // Ends in the same colour at zero opacity, so the glow fades out without a rim. Beyond the
        // radius the gradient keeps this last colour, so filling the whole area adds nothing
        // there.
        gradient.setColorAt(1, PanelColors::withOpacity(glow.colour, 0));
        painter.fillRect(area, gradient);
    }
}

QLabel *secondary(const QString &text)
{
    auto *label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelColors::white(0.6));
    label->setPalette(palette);
    return label;
}

} // namespace

HomeView::HomeView(const QList<HomeTile> &tiles, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Home"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(edge, edge, edge, edge);
    column->setSpacing(22);
    column->addWidget(header(), 0, Qt::AlignHCenter);

    m_grid = new QWidget;
    m_grid->setMaximumWidth(gridMaximum);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(columnGap);
    // The grid widget owns the tiles; m_tiles only points to them, in the order given. They get
    // their cells in layTiles.
    for (const HomeTile &tile : tiles)
        m_tiles.append(new HomeTileView(tile, m_grid));
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    column->addWidget(launchBox(), 0, Qt::AlignHCenter);
    column->addStretch();
    // Must come after the tiles and the grid layout exist. m_columns is still 0 and the count is
    // at least 1, so this first call always places the tiles.
    layTiles();

    // The ground and the cards follow the look at once.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key == newLookKey) {
            update();
            m_grid->update();
        }
    });
}

QWidget *HomeView::header()
{
    auto *row = new QWidget;
    row->setMaximumWidth(headerMaximum);
    // Comes to min(980, 1368) = 980, the same as the maximum, so the header row has a fixed width.
    row->setMinimumWidth(std::min(headerMaximum, gridMaximum));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(ProgramMark::pixmap(*this, 56));
    icon->setFixedSize(56, 56);
    icon->setScaledContents(true);
    layout->addWidget(icon);

    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Korvelo"));
    QFont font = title->font();
    font.setPointSizeF(26);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    words->addWidget(title);
    words->addWidget(secondary(QStringLiteral("What would you like to do?")));
    layout->addLayout(words);
    layout->addStretch();
    return row;
}

QWidget *HomeView::launchBox()
{
    auto *box = new QCheckBox(QStringLiteral("Show this when Korvelo opens"));
    box->setAccessibleName(box->text());
    // Set before the signal is connected, so that showing the stored value does not write it back.
    // With nothing stored the box is ticked.
    box->setChecked(Defaults::standard().boolValue(atLaunchKey).value_or(true));
    connect(box, &QCheckBox::toggled, this, [](bool on) { Defaults::standard().setValue(atLaunchKey, on); });
    return box;
}

void HomeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layTiles();
}

// As many columns of at least the minimum width as fit the grid's width; every tile tall
// enough for its wrapped words at the width it gets.
void HomeView::layTiles()
{
    const int available = std::min(gridMaximum, width() - 2 * edge);
    // n columns need n * 290 + (n - 1) * 16, which is n * 306 - 16, so one gap is added before
    // dividing by 306. A view 1060 wide has 996 available: 1012 / 306 gives 3 columns, the grid
    // takes 996 and each tile (996 - 32) / 3 = 321. At 1600 the grid stops at 1368, with 4 columns
    // of 330. Below one column's width, a single column of 290 stays.
    const int columns = std::max(1, (available + columnGap) / (columnMinimum + columnGap));
    const int gridWidth =
        std::max(columnMinimum, std::min(available, columns * columnMaximum + (columns - 1) * columnGap));
    const int tileWidth = (gridWidth - (columns - 1) * columnGap) / columns;
    // Heights and grid width are set before the early return, because they change with the width
    // even when the column count does not.
    for (HomeTileView *tile : m_tiles)
        tile->setMinimumHeight(tile->heightForWidth(tileWidth));
    m_grid->setFixedWidth(gridWidth);
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget only takes a tile out of the layout; it stays alive as a child of the grid. All
    // are taken out before any is placed again, so no old cell remains in use.
    for (HomeTileView *tile : m_tiles)
        m_gridLayout->removeWidget(tile);
    // Fills row by row: with 3 columns, index 5 goes to row 1, column 2.
    for (int index = 0; index < m_tiles.size(); ++index)
        m_gridLayout->addWidget(m_tiles[index], index / columns, index % columns);
}

void HomeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The grey goes down first, as the glows are translucent and blend with it.
    painter.fillRect(rect(), PanelColors::grey(0.2));
    if (Defaults::standard().boolValue(newLookKey).value_or(true))
        paintGlows(painter, rect());
}
