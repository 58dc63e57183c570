/*
 * Lays out a project's page once, in the constructor, as a scrolling column of header, shortcut
 * cards and folder sections, and paints the background behind it. Clicks go out through the
 * functions bound on the model. Results come back through the model's signal, which refreshes the
 * RAW tiles and the subtitle but rebuilds nothing. The section builders and the refresh share the
 * widgets kept in members, and a section whose folder list is empty is left out.
 */
#include "Korvelo/ProjectPanel/ProjectPanelView.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/ProjectPanel/AppFonts.h"
#include "Korvelo/ProjectPanel/CardReminder.h"
#include "Korvelo/ProjectPanel/FolderGrid.h"
#include "Korvelo/ProjectPanel/FolderTile.h"
#include "Korvelo/ProjectPanel/GlassCard.h"
#include "Korvelo/ProjectPanel/OtherFolderRow.h"
#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ShortcutCard.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>

namespace {

constexpr int panelInsetX = 30;
constexpr int panelInsetY = 26;
constexpr int sectionSpacing = 18;
constexpr int cardSpacing = 12;
const QString dotSeparator = QStringLiteral(" \u00B7 ");

// The column the page's parts are laid on. The cards' shadows fall outside the cards, so
// the column paints them, under the cards.
class ShadowedColumn : public QWidget
{
public:
    using QWidget::QWidget;

    // Each entry pairs a card with the function that draws its shadow. The pointer clears itself
    // when the card is destroyed, so an old entry is skipped rather than followed.
    QList<std::pair<QPointer<QWidget>, std::function<void(QPainter &, const QRectF &)>>> shadows;

protected:
    // A parent paints before its children, which puts the shadows under the cards. Each card's
    // origin is mapped into the column's coordinates, so a card need not be a direct child; a
    // hidden card casts no shadow.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const auto &[card, paint] : shadows) {
            if (card && card->isVisible())
                paint(painter, QRectF(card->mapTo(this, QPoint()), QSizeF(card->size())));
        }
    }
};

// The colour goes in as WindowText, the role a label draws its text with. The accessible name is a
// copy of the text, so code that changes the text later must set the name again.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAccessibleName(text);
    return label;
}

QFont spaced(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QColor secondary()
{
    return PanelColors::white(0.55);
}

QColor tertiary()
{
    return PanelColors::white(0.3);
}

} // namespace

ProjectPanelView::ProjectPanelView(ProjectPanelModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_scroll(new QScrollArea(this))
    , m_column(new ShadowedColumn)
{
    // Set before the sections are built, because the RAW section reads its accent colour from this
    // palette.
    setPalette(DarkAppearance::palette());
    setAccessibleName(model->project().name);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(panelInsetX, panelInsetY, panelInsetX, panelInsetY);
    column->setSpacing(sectionSpacing);
    column->addLayout(makeHeader());
    column->addLayout(makeShortcuts());
    if (!model->folders().isEmpty())
        column->addWidget(makeRawSection());
    if (!model->others().isEmpty())
        column->addWidget(makeOthersSection());
    // Takes the spare height, so a short page keeps its sections at the top.
    column->addStretch(1);
    m_column->setMaximumWidth(widest);

    auto *page = new QWidget;
    auto *pinned = new QHBoxLayout(page);
    pinned->setContentsMargins(0, 0, 0, 0);
    // The column takes all the width until it reaches its maximum; the zero stretch after it gets
    // only what remains. A wide panel thus keeps the column at its leading edge instead of
    // centring it.
    pinned->addWidget(m_column, 1);
    pinned->addStretch(0);

    // Hands the page over to the scroll area, which also turns on the page's background fill. The
    // loop that turns the fills off must therefore come after this call.
    m_scroll->setWidget(page);
    // The page follows the viewport's width, so the grids inside it are laid out anew when the
    // panel is resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAccessibleName(QStringLiteral("Project panel"));
    // The panel's own background shows through the scrolling page.
    for (QWidget *layer : {static_cast<QWidget *>(m_scroll), m_scroll->viewport(), page, m_column})
        layer->setAutoFillBackground(false);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_scroll);

    connect(model, &ProjectPanelModel::folderChanged, this, &ProjectPanelView::folderChanged);
}

QString ProjectPanelView::closeHelp()
{
    return QStringLiteral("Leave the project: back to an ordinary empty contact sheet and all your projects");
}

QLayout *ProjectPanelView::makeHeader()
{
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(label(heading(), spaced(AppFonts::outfit(13, QFont::DemiBold), 2.8), PanelColors::rgb(0.56, 0.77, 1.0), m_column));
    titles->addWidget(label(m_model->project().name, AppFonts::system(26, QFont::Bold), Qt::white, m_column));
    m_subtitle = label(subtitle(), AppFonts::system(13, QFont::Normal), secondary(), m_column);
    titles->addWidget(m_subtitle);

    m_close = new QPushButton(QStringLiteral("Close Project"), m_column);
    m_close->setIcon(BarSymbols::tintedIcon(QStringLiteral("xmark"), QSizeF(14, 14), Qt::white, devicePixelRatioF()));
    m_close->setToolTip(closeHelp());
    m_close->setAccessibleName(m_close->text());
    m_close->setAccessibleDescription(closeHelp());
    m_close->setFont(AppFonts::system(13, QFont::Medium));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { background: rgb(232, 135, 59); color: white; border: none;"
                                          " border-radius: 7px; padding: 7px 14px; }"
                                          " QPushButton:hover { background: rgb(240, 150, 78); }"
                                          " QPushButton:pressed { background: rgb(205, 115, 45); }"));
    // The model is checked and its function looked up at the click, so an owner may bind the
    // action after the view is made, and a click without a model does nothing.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->close();
    });

    auto *header = new QHBoxLayout;
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(m_close, 0, Qt::AlignBottom);
    return header;
}

QLayout *ProjectPanelView::makeShortcuts()
{
    // The cast holds because the constructor makes the column as a ShadowedColumn; giving it
    // another type there would break this.
    auto *shadows = static_cast<ShadowedColumn *>(m_column);
    // Takes a pointer to the model's member, not a copy of the function in it. A copy would keep
    // the empty default if the owner bound the action later.
    const auto action = [&](const QString &symbol, const QString &title, const QString &caption,
                            std::function<void()> ProjectPanelModel::*call) {
        auto *card = new ShortcutCard(symbol, title, caption, m_column);
        connect(card, &QAbstractButton::clicked, this, [this, call] {
            if (m_model)
                (m_model->*call)();
        });
        // Hover is fixed at false: the column paints this shadow, and it stays the same while the
        // card is hovered.
        shadows->shadows.append({card, [](QPainter &painter, const QRectF &rect) {
                                     GlassCard::paintShadow(painter, rect, ShortcutCard::cornerRadius, false);
                                 }});
        return card;
    };
    m_findPeople = action(QStringLiteral("person.2"), QStringLiteral("Find People"),
                          QStringLiteral("Every face in this project, grouped"), &ProjectPanelModel::findPeople);
    m_findWords = action(QStringLiteral("text.magnifyingglass"), QStringLiteral("Find Words"),
                         QStringLiteral("Signs, badges and slides in photos"), &ProjectPanelModel::findWords);
    m_reminder = new CardReminder(m_model->project().name, m_column);
    shadows->shadows.append({m_reminder, &CardReminder::paintShadow});

    auto *row = new QHBoxLayout;
    row->setSpacing(cardSpacing);
    for (QWidget *card : {static_cast<QWidget *>(m_findPeople), static_cast<QWidget *>(m_findWords),
                          static_cast<QWidget *>(m_reminder)})
        row->addWidget(card, 1);
    return row;
}

// The label starts as a child of the column and moves to the section when it is added to that
// section's layout.
QLabel *ProjectPanelView::caption(const QString &text) const
{
    return label(text.toUpper(), spaced(AppFonts::system(11, QFont::DemiBold), 1.2), secondary(), m_column);
}

QWidget *ProjectPanelView::makeRawSection()
{
    auto *section = new QWidget(m_column);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QString text = m_model->project().wedding.value_or(false) ? QStringLiteral("RAWS \u00B7 pick a wedding")
                                                                    : QStringLiteral("RAWS \u00B7 pick a day");
    auto *captionRow = new QHBoxLayout;
    captionRow->addWidget(caption(text));
    captionRow->addStretch(1);
    captionRow->addWidget(label(QStringLiteral("Click for Open Folder or Open Folder and Subfolders"),
                                AppFonts::system(11, QFont::Normal), tertiary(), section));
    layout->addLayout(captionRow);

    // Copied into the paint function, so the tiles keep the accent read here.
    const QColor accent = palette().color(QPalette::Highlight);
    // The grid is given its sizes, how to paint a folder and how to describe it, which lets one
    // class serve both folder sections.
    m_tiles = new FolderGrid({FolderTile::narrowest, FolderTile::widest, FolderTile::height(), 12, 12},
                             [accent](QPainter &painter, const QRectF &rect, const FolderGrid::Folder &folder, bool hover,
                                      ImagePixmaps &pixmaps) { FolderTile::paint(painter, rect, folder, hover, accent, pixmaps); },
                             &FolderTile::detail, section);
    m_tiles->setAccessibleName(text);
    m_tiles->setFolders(m_model->folders());
    m_tiles->onOpen = [this](const QString &folder, bool withSubfolders) {
        if (m_model)
            m_model->open(folder, withSubfolders);
    };
    layout->addWidget(m_tiles);
    return section;
}

QWidget *ProjectPanelView::makeOthersSection()
{
    auto *section = new QWidget(m_column);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QString text = QStringLiteral("Also in this project");
    layout->addWidget(caption(text));
    // These folders are never counted, so their detail text is empty, and the painter ignores the
    // hover state and pixmaps it is handed.
    m_others = new FolderGrid({OtherFolderRow::narrowest, OtherFolderRow::widest, OtherFolderRow::height(), 12, 10},
                              [](QPainter &painter, const QRectF &rect, const FolderGrid::Folder &folder, bool, ImagePixmaps &) {
                                  OtherFolderRow::paint(painter, rect, folder);
                              },
                              [](const FolderGrid::Folder &) { return QString(); }, section);
    m_others->setAccessibleName(text);
    m_others->setFolders(m_model->others());
    m_others->onOpen = [this](const QString &folder, bool withSubfolders) {
        if (m_model)
            m_model->open(folder, withSubfolders);
    };
    layout->addWidget(m_others);
    return section;
}

QString ProjectPanelView::subtitle() const
{
    if (!m_model)
        return {};
    const Project &project = m_model->project();
    QStringList parts;
    const QString dates = project.datesText();
    // Drops a bracketed ending from the dates: "1 to 3 May (3 days)" would become "1 to 3 May".
    // Text without " (" is kept whole.
    const qsizetype cut = dates.indexOf(QStringLiteral(" ("));
    parts.append(cut < 0 ? dates : dates.left(cut));
    // A wedding is measured in shoots, with a missing list counted as 0, and other projects in
    // days.
    if (project.wedding.value_or(false))
        parts.append(QString::number(project.shoots.value_or(QList<Project::Shoot>()).size()) + QStringLiteral(" shoots"));
    else
        parts.append(QString::number(project.days) + (project.days == 1 ? QStringLiteral(" day") : QStringLiteral(" days")));
    const QList<ProjectPanelModel::Folder> &folders = m_model->folders();
    // The total waits until every folder has a count, since a partial sum would look final: 120,
    // 92 and one uncounted folder show none, and a last count of 30 brings 242. The empty check is
    // needed because all_of is true for an empty list, which would give "0 photos".
    const bool counted = !folders.isEmpty()
        && std::all_of(folders.cbegin(), folders.cend(), [](const auto &folder) { return folder.count.has_value(); });
    if (counted) {
        qint64 total = 0;
        for (const auto &folder : folders)
            total += *folder.count;
        parts.append(GroupedNumber::text(total) + QStringLiteral(" photos"));
    }
    // The inner path drops the project's own name and the outer call takes the last name left:
    // "/work/2025/trip" gives "2025", while "/trip" gives an empty string. The removal below drops
    // that, along with an empty dates text, so no separator stands alone.
    parts.append(QFileInfo(QFileInfo(project.folder).path()).fileName());
    // A project at the top of the file system has no holding folder to name.
    parts.removeAll(QString());
    return parts.join(dotSeparator);
}

// The signal's index is not used: the grid gets the whole list again, and the subtitle is
// recomputed because this result may complete the total. The tiles are checked first, as a project
// without RAW folders has no such grid.
void ProjectPanelView::folderChanged()
{
    if (!m_model)
        return;
    if (m_tiles)
        m_tiles->setFolders(m_model->folders());
    m_subtitle->setText(subtitle());
    m_subtitle->setAccessibleName(m_subtitle->text());
}

void ProjectPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF whole = rect();
    QLinearGradient base(whole.topLeft(), whole.bottomLeft());
    base.setColorAt(0, PanelColors::grey(0.22));
    base.setColorAt(1, PanelColors::grey(0.18));
    painter.fillRect(whole, base);
    // A blue light from just above the top edge, a fifth of the way across.
    QRadialGradient light(QPointF(whole.width() * 0.2, -whole.height() * 0.1), 520);
    // In a panel 1000 by 800 the centre lies at (200, -80), so with the fixed radius of 520 the
    // light ends 440 below the top edge. Both stops hold the same blue and differ only in opacity,
    // and beyond the last one the fill stays transparent, leaving the base as it is.
    light.setColorAt(0, PanelColors::rgb(0.04, 0.52, 1.0, 0.14));
    light.setColorAt(1, PanelColors::rgb(0.04, 0.52, 1.0, 0));
    painter.fillRect(whole, light);
}
