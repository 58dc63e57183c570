#include "Korvelo/MetadataWindows/FieldEditRow.h"

#include "Korvelo/MetadataWindows/SectionBar.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

const QString caption = QStringLiteral("Description/Caption");
// Short labels line up at this width; a longer one widens its own row to its words.
constexpr int labelWidth = 128;
constexpr double hiddenOpacity = 0.45;

// The dashed outline standing for a field's text box.
class BoxPreview : public QWidget
{
public:
    BoxPreview(int height, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen dashed(palette().color(QPalette::PlaceholderText), 1, Qt::CustomDashLine);
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// The heading of a section as a blue pill; "Section" when untitled.
QLabel *headingPill(const FieldLayout::Item &item, QWidget *parent)
{
    auto *pill = new QLabel(item.title.value_or(QStringLiteral("Section")), parent);
    QFont font = pill->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    pill->setFont(font);
    pill->setContentsMargins(8, 3, 8, 3);
    pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pill->setStyleSheet(QStringLiteral("color: white; background: rgb(61, 123, 217); border-radius: 6px;"));
    return pill;
}

} // namespace

FieldEditRow::FieldEditRow(const FieldLayout::Item &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setAccessibleName(item.id);
    setAcceptDrops(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(makeHandle());
    m_up = toolButton(QStringLiteral("▲"), QStringLiteral("Move up"));
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepAsked(-1); });
    row->addWidget(m_up);
    m_down = toolButton(QStringLiteral("▼"), QStringLiteral("Move down"));
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepAsked(+1); });
    row->addWidget(m_down);
    row->addWidget(makeBody(), 1);
    m_eye = toolButton(item.visible ? QStringLiteral("👁") : QStringLiteral("⊘"),
                       item.visible ? QStringLiteral("Hide this field") : QStringLiteral("Show this field"));
    connect(m_eye, &QToolButton::clicked, this, &FieldEditRow::visibilityToggled);
    row->addWidget(m_eye);
    makeMoreMenu();
    auto *more = toolButton(QStringLiteral("⋯"), QStringLiteral("More"));
    more->setMenu(m_more);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    row->addWidget(more);
    if (!item.visible) {
        auto *faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(hiddenOpacity);
        setGraphicsEffect(faded);
    }
}

QToolButton *FieldEditRow::toolButton(const QString &text, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QWidget *FieldEditRow::makeHandle()
{
    m_handle = new QLabel(QStringLiteral("✥"), this);
    m_handle->setFixedSize(22, 22);
    static_cast<QLabel *>(m_handle)->setAlignment(Qt::AlignCenter);
    m_handle->setToolTip(QStringLiteral("Drag to move"));
    m_handle->setAccessibleName(QStringLiteral("Drag to move"));
    m_handle->setStyleSheet(QStringLiteral("border: 1px solid rgba(142, 142, 147, 40%); border-radius: 5px;"));
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->installEventFilter(this);
    return m_handle;
}

QWidget *FieldEditRow::makeBody()
{
    if (m_item.isGroup())
        return headingPill(m_item, this);
    auto *body = new QWidget(this);
    auto *line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    auto *label = new QLabel(m_item.title.value_or(m_item.id), body);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setMinimumWidth(std::max(labelWidth, label->sizeHint().width()));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(label);
    line->addWidget(new BoxPreview(previewHeight(), body), 1);
    return body;
}

int FieldEditRow::lines() const
{
    return m_item.rows.value_or(m_item.id == caption ? 4 : 1);
}

int FieldEditRow::previewHeight() const
{
    if (m_item.id == caption)
        return m_item.rows ? *m_item.rows * 15 + 2 : 62;
    if (!m_item.rows)
        return 22;
    return std::max(*m_item.rows, 1) * 15 + 7;
}

void FieldEditRow::makeMoreMenu()
{
    m_more = new QMenu(this);
    m_more->addAction(m_item.visible ? QStringLiteral("Hide Field") : QStringLiteral("Show Field"), this,
                      &FieldEditRow::visibilityToggled);
    m_more->addAction(QStringLiteral("Rename Label…"), this, &FieldEditRow::renameAsked);
    m_more->addSeparator();
    m_more->addAction(QStringLiteral("Move to Top"), this, &FieldEditRow::toTopAsked);
    m_more->addAction(QStringLiteral("Move to Bottom"), this, &FieldEditRow::toBottomAsked);
    m_more->addAction(QStringLiteral("Move to Other Column"), this, &FieldEditRow::otherColumnAsked);
    if (m_item.isGroup())
        return;
    m_more->addSeparator();
    QMenu *heights = m_more->addMenu(QStringLiteral("Box Height"));
    for (int n = 1; n <= 10; ++n) {
        QAction *choice = heights->addAction(QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")));
        choice->setCheckable(true);
        choice->setChecked(n == lines());
        connect(choice, &QAction::triggered, this, [this, n] { emit linesChosen(n); });
    }
}

QMimeData *FieldEditRow::dragData() const
{
    auto *data = new QMimeData;
    data->setText(m_item.id);
    return data;
}

std::optional<QString> FieldEditRow::droppedId(const QMimeData *data)
{
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

bool FieldEditRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if ((move->buttons() & Qt::LeftButton)
            && (move->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            auto *drag = new QDrag(this);
            drag->setMimeData(dragData());
            drag->setPixmap(grab());
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldEditRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedId(event->mimeData()))
        event->acceptProposedAction();
}

void FieldEditRow::dropEvent(QDropEvent *event)
{
    const std::optional<QString> id = droppedId(event->mimeData());
    if (!id)
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(*id);
}
