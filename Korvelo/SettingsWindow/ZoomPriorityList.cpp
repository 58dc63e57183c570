/*
 * Shows the stored zoom order as numbered rows and writes changes back to the same setting. A
 * click on an arrow calls move(), which stores the new order and leaves the drawing to the
 * settings binding, whose callback is showOrder(). That method throws the rows away and builds
 * them again from order(), so the texts and button lists match what was last drawn.
 */
#include "Korvelo/SettingsWindow/ZoomPriorityList.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Loupe/ZoomPriority.h"
#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Platform/Settings/Defaults.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *arrow(Qt::ArrowType direction, const QString &name)
{
    auto *button = new QToolButton;
    button->setArrowType(direction);
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

const QList<ZoomPriorityList::Target> &ZoomPriorityList::names()
{
    // The names are the fixed words used in the stored order, and the labels are for display.
    // Labels are translated once, on the first call.
    static const QList<Target> table = {
        {QStringLiteral("last"), tr("Where you last zoomed on that photo")},
        {QStringLiteral("face"), tr("A face (biggest first)")},
        {QStringLiteral("centre"), tr("The middle")},
    };
    return table;
}

QString ZoomPriorityList::label(const QString &name)
{
    for (const Target &target : names())
        if (target.name == name)
            return target.label;
    return name;
}

ZoomPriorityList::ZoomPriorityList(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    setAccessibleName(tr("Zoom priority"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    // The value passed in is ignored: showOrder() reads the setting again through order(), so
    // there is one way of reading it.
    new DefaultsBinding(this, ZoomPriority::key, ZoomPriority::fallback, [this](const QVariant &) { showOrder(); });
}

QString ZoomPriorityList::raw() const
{
    return DefaultsBinding::read(ZoomPriority::key, ZoomPriority::fallback).toString();
}

QStringList ZoomPriorityList::order() const
{
    return ZoomPriority::order(raw());
}

void ZoomPriorityList::move(int index, int step)
{
    // The index counts rows as order() lists them, while the change is worked out on the stored
    // text. Without a result nothing is written, so there is no change to redraw for.
    if (const std::optional<QString> text = ZoomPriority::moved(raw(), index, step))
        Defaults::standard().setValue(ZoomPriority::key, *text);
}

QStringList ZoomPriorityList::rowTexts() const
{
    return m_texts;
}

void ZoomPriorityList::showOrder()
{
    // A move redraws from inside its button's click: the old rows go once it returns.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Items get into this layout through addWidget() alone, so widget() is not null. A stretch
        // or spacer added to m_rows would break that.
        QWidget *row = item->widget();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
        // takeAt() hands the item over to the caller; deleting it does not delete the row, which
        // deleteLater() sees to.
        delete item;
    }
    // Emptied along with the rows, so that upButton() and downButton() do not return buttons of
    // rows on their way out.
    m_texts.clear();
    m_ups.clear();
    m_downs.clear();
    const QStringList targets = order();
    for (int index = 0; index < targets.size(); ++index) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *number = new QLabel(QStringLiteral("%1.").arg(index + 1));
        number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        number->setForegroundRole(QPalette::PlaceholderText);
        number->setFixedWidth(18);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *name = new QLabel(label(targets.at(index)));
        const QString text = number->text() + QLatin1Char(' ') + name->text();
        name->setAccessibleName(text);
        row->setAccessibleName(text);
        m_texts.append(text);
        QToolButton *up = arrow(Qt::UpArrow, tr("Move up"));
        QToolButton *down = arrow(Qt::DownArrow, tr("Move down"));
        GreyedReason::enable(*up, index > 0, tr("This target is first already."));
        // With three targets, index 2 gives 3 < 3, so the last row cannot move down. A single row
        // has both buttons off.
        GreyedReason::enable(*down, index + 1 < targets.size(), tr("This target is last already."));
        // The index is fixed when the row is drawn. It stays right because a changed order
        // replaces the rows and their connections.
        connect(up, &QToolButton::clicked, this, [this, index] { move(index, -1); });
        connect(down, &QToolButton::clicked, this, [this, index] { move(index, +1); });
        m_ups.append(up);
        m_downs.append(down);
        line->addWidget(number);
        line->addWidget(name);
        line->addStretch();
        line->addWidget(up);
        line->addWidget(down);
        m_rows->addWidget(row);
    }
}
