#include "Korvelo/ProjectSheet/DeliveryTree.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "KorveloCore/Projects/Project.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int indentPerDepth = 22;
constexpr int rowHeight = 24;

QLabel *symbol(const QString &themeName, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(QIcon::fromTheme(themeName).pixmap(14, 14));
    return icon;
}

QToolButton *borderless(const QString &themeName, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon::fromTheme(themeName));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

// One row of the tree, indented by its depth.
QWidget *row(int depth, QHBoxLayout **items)
{
    auto *made = new QWidget;
    made->setMinimumHeight(rowHeight);
    *items = new QHBoxLayout(made);
    (*items)->setContentsMargins(depth * indentPerDepth, 0, 0, 0);
    (*items)->setSpacing(8);
    return made;
}

QLabel *medium(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

} // namespace

DeliveryTree::DeliveryTree(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setAccessibleName(QStringLiteral("Delivery collections"));
    m_column->setContentsMargins(8, 8, 8, 8);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    QColor base = tinted.color(QPalette::Base);
    base.setAlphaF(0.5);
    tinted.setColor(QPalette::Window, base);
    setPalette(tinted);
    rebuildRows();
}

void DeliveryTree::setEventSet(const QString &name)
{
    if (name == m_eventSet)
        return;
    m_eventSet = name;
    rebuildRows();
}

void DeliveryTree::setFirstDay(const QDateTime &firstDay)
{
    if (firstDay == m_firstDay)
        return;
    m_firstDay = firstDay;
    rebuildRows();
}

void DeliveryTree::setDays(qint64 days)
{
    if (days == m_days)
        return;
    m_days = days;
    rebuildRows();
}

void DeliveryTree::setText(const QString &text)
{
    if (text == DeliveryTree::text(m_groups)) {
        m_text = text;
        return;
    }
    m_text = text;
    m_groups = parse(text);
    m_focus.reset();
    reshaped();
}

void DeliveryTree::reshaped()
{
    rebuildRows();
    writeText();
}

void DeliveryTree::writeText()
{
    const QString written = text(m_groups);
    if (written == m_text)
        return;
    m_text = written;
    emit textEdited(written);
}

void DeliveryTree::rebuildRows()
{
    if (m_rows) {
        // Later: the pressed button or the field handling Return may sit in the old rows.
        m_rows->hide();
        m_rows->deleteLater();
    }
    m_rows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(eventRow());
    for (const Group &group : std::as_const(m_groups)) {
        if (group.day)
            rows->addWidget(dayRow(group));
        for (qsizetype position = 0; position < group.items.size(); ++position)
            rows->addWidget(collectionRow(group, position, group.day ? 2 : 1));
        if (group.day)
            rows->addWidget(addRow(QStringLiteral("Add a Collection"), 2, [this, id = group.id] { add(id); }));
    }
    rows->addWidget(addRow(QStringLiteral("Add a Day Set"), 1, [this] { addDay(); }));
    m_column->addWidget(m_rows);
    // A child added to a shown widget appears only on the next turn of the event loop: the
    // new rows are there at once, like the old ones they replace.
    m_rows->show();
}

QWidget *DeliveryTree::eventRow()
{
    QHBoxLayout *items = nullptr;
    QWidget *made = row(0, &items);
    items->addWidget(symbol(QStringLiteral("folder"), made));
    QLabel *name = medium(m_eventSet.isEmpty() ? QStringLiteral("The event's set") : m_eventSet, made);
    name->setAccessibleName(QStringLiteral("Event's set"));
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    items->addWidget(name, 1);
    QToolButton *plus = borderless(QStringLiteral("list-add"), QStringLiteral("Add a collection straight in the event's set"), made);
    connect(plus, &QToolButton::clicked, this, [this] { add(std::nullopt); });
    items->addWidget(plus);
    return made;
}

QWidget *DeliveryTree::dayRow(const Group &group)
{
    QHBoxLayout *items = nullptr;
    QWidget *made = row(1, &items);
    const QString number = QString::number(*group.day);
    items->addWidget(symbol(QStringLiteral("folder"), made));
    items->addWidget(medium(Project::dayLabel(*group.day, m_firstDay), made));
    if (*group.day > m_days) {
        QLabel *warning = FormLabels::orange(FormLabels::caption(QStringLiteral("After the last day"), made));
        warning->setText(QStringLiteral("after the last day"));
        warning->setWordWrap(false);
        items->addWidget(warning);
    }
    items->addStretch();
    QToolButton *plus = borderless(QStringLiteral("list-add"), QStringLiteral("Add a collection to Day ") + number, made);
    connect(plus, &QToolButton::clicked, this, [this, id = group.id] { add(id); });
    QToolButton *cross = borderless(QStringLiteral("window-close"),
                                    QStringLiteral("Remove Day ") + number + QStringLiteral(" and its collections"), made);
    connect(cross, &QToolButton::clicked, this, [this, id = group.id] { removeDay(id); });
    items->addWidget(plus);
    items->addWidget(cross);
    return made;
}

QWidget *DeliveryTree::collectionRow(const Group &group, qsizetype position, int depth)
{
    const Item &item = group.items.at(position);
    QHBoxLayout *items = nullptr;
    QWidget *made = row(depth, &items);
    auto *number = FormLabels::secondary(FormLabels::caption(QStringLiteral("Collection number"), made));
    number->setText(QString::asprintf("%02lld", static_cast<long long>(position + 1)));
    number->setWordWrap(false);
    number->setFont([&] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(number->font().pointSizeF());
        return font;
    }());
    number->setMinimumWidth(20);
    items->addWidget(number);
    items->addWidget(symbol(QStringLiteral("view-list"), made));
    auto *name = new QLineEdit(item.name, made);
    name->setPlaceholderText(QStringLiteral("Collection name"));
    name->setAccessibleName(QStringLiteral("Collection name"));
    name->setFrame(false);
    items->addWidget(name, 1);
    connect(name, &QLineEdit::textEdited, this, [this, groupId = group.id, itemId = item.id](const QString &typed) {
        Group *owner = groupById(groupId);
        if (!owner)
            return;
        for (Item &each : owner->items) {
            if (each.id == itemId)
                each.name = typed;
        }
        m_focus = itemId;
        writeText();
    });
    connect(name, &QLineEdit::returnPressed, this, [this, groupId = group.id, itemId = item.id] { insertAfter(itemId, groupId); });
    QToolButton *cross = borderless(QStringLiteral("window-close"), QStringLiteral("Remove this collection"), made);
    connect(cross, &QToolButton::clicked, this, [this, groupId = group.id, itemId = item.id] { remove(itemId, groupId); });
    items->addWidget(cross);

    made->setContextMenuPolicy(Qt::ActionsContextMenu);
    name->setContextMenuPolicy(Qt::NoContextMenu);
    auto *up = new QAction(QStringLiteral("Move Up"), made);
    up->setEnabled(position > 0);
    connect(up, &QAction::triggered, this, [this, groupId = group.id, itemId = item.id] { move(itemId, groupId, -1); });
    auto *down = new QAction(QStringLiteral("Move Down"), made);
    down->setEnabled(position + 1 < group.items.size());
    connect(down, &QAction::triggered, this, [this, groupId = group.id, itemId = item.id] { move(itemId, groupId, 1); });
    made->addActions({up, down});
    if (m_focus == item.id)
        name->setFocus();
    return made;
}

QWidget *DeliveryTree::addRow(const QString &title, int depth, const std::function<void()> &action)
{
    QHBoxLayout *items = nullptr;
    QWidget *made = row(depth, &items);
    auto *button = new QToolButton(made);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    button->setText(title);
    button->setAccessibleName(title);
    connect(button, &QToolButton::clicked, this, action);
    items->addWidget(button);
    items->addStretch();
    return made;
}
