/*
 * Builds the search field and the page rows, and passes clicks and typing on as signals without
 * acting on them itself. The owner answers by calling showState(), which sets the field's text,
 * the clear button and the look of the rows. The rows are kept in a hash by page, filled while the
 * list is built. The tinted background and the rounded shape behind the search field are painted
 * here, beneath the child widgets.
 */
#include "Korvelo/SettingsWindow/SettingsSidebar.h"

#include "Korvelo/SettingsWindow/PageRow.h"
#include "Korvelo/SettingsWindow/SettingsColors.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(8, 12, 0, 3);
    label->setAccessibleName(text);
    return label;
}

} // namespace

// The field and button are created without a parent; searchBox() puts them into a layout, which
// gives them one.
SettingsSidebar::SettingsSidebar(QWidget *parent)
    : QWidget(parent)
    , m_search(new QLineEdit)
    , m_clear(new QToolButton)
{
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(searchBox());
    column->addWidget(pageList(), 1);
}

QWidget *SettingsSidebar::searchBox()
{
    const QColor secondary = SettingsColors::faded(palette().color(QPalette::WindowText), 0.6);
    const qreal ratio = devicePixelRatioF();
    m_search->setPlaceholderText(tr("Search settings"));
    m_search->setAccessibleName(tr("Search settings"));
    m_search->setObjectName(QStringLiteral("settings.search"));
    m_search->setFrame(false);
    const QIcon glass = BarSymbols::tintedIcon(QStringLiteral("magnifyingglass"), QSizeF(14, 14), secondary, ratio);
    if (!glass.isNull())
        m_search->addAction(glass, QLineEdit::LeadingPosition);
    m_clear->setAutoRaise(true);
    m_clear->setAccessibleName(tr("Clear search"));
    m_clear->setIcon(BarSymbols::tintedIcon(QStringLiteral("xmark.circle.fill"), QSizeF(14, 14), secondary, ratio));
    if (m_clear->icon().isNull())
        m_clear->setText(QStringLiteral("×"));
    m_clear->hide();
    // textEdited fires for the user's typing but not for setText(), so showState() cannot set off
    // another search.
    connect(m_search, &QLineEdit::textEdited, this, &SettingsSidebar::searchEdited);
    // The field is not emptied here. It empties when the owner answers with showState() and an
    // empty search.
    connect(m_clear, &QToolButton::clicked, this, [this] { emit searchEdited(QString()); });

    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(6);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);
    return box;
}

QWidget *SettingsSidebar::pageList()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 10);
    column->setSpacing(1);
    // The headings depend on the page order: each goes in just before the first page of its group.
    // Most Used comes before General and so stands above both headings.
    for (SettingsPage page : SettingsPages::allCases()) {
        if (page == SettingsPage::general)
            column->addWidget(heading(tr("Same as Photo Mechanic®")));
        else if (page == SettingsPage::shortcuts)
            column->addWidget(heading(tr("Korvelo only")));
        auto *row = new PageRow(page);
        connect(row, &PageRow::clicked, this, [this, page] { emit pageChosen(page); });
        column->addWidget(row);
        m_rows.insert(page, row);
    }
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which turns background filling on for the widget it is
    // given. Left on, it would cover the tint painted in paintEvent().
    list->setAutoFillBackground(false);
    return scroll;
}

void SettingsSidebar::showState(SettingsPage current, const QString &search,
                                const std::optional<QSet<SettingsPage>> &pagesWithHits)
{
    // Setting the text moves the cursor to the end, so text that already matches is left alone;
    // otherwise typing in the middle of a word would lose its place. The blocker keeps listeners
    // on the field from hearing this change.
    if (m_search->text() != search) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(search);
    }
    m_clear->setVisible(!search.isEmpty());
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it.value()->setSelected(it.key() == current && search.isEmpty());
        // No set means no dimming, whereas an empty set dims every row, as for a search that finds
        // nothing.
        it.value()->setDimmed(pagesWithHits && !pagesWithHits->contains(it.key()));
    }
}

void SettingsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SettingsColors::faded(palette().color(QPalette::WindowText), 0.03));
    // The search box's rounded backdrop.
    painter.setRenderHint(QPainter::Antialiasing);
    // Both widgets sit in the same box, so their rectangles share coordinates and can be joined
    // before mapping to the sidebar. A hidden button is left out because its geometry may be out
    // of date.
    const QRect field = m_search->geometry().united(m_clear->isVisible() ? m_clear->geometry() : m_search->geometry());
    // The box has side margins of 18 in a width of 218, so the field area runs from 18 to 200 and
    // the backdrop from 10 to 208.
    const QRectF backdrop = QRectF(m_search->parentWidget()->mapTo(this, field.topLeft()), QSizeF(field.size())).adjusted(-8, -6, 8, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsColors::faded(palette().color(QPalette::WindowText), 0.07));
    painter.drawRoundedRect(backdrop, 7, 7);
}
