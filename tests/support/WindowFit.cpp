#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace WindowFit {

namespace {

// Room a push or tool button's frame takes around its words, at least.
constexpr int buttonFrame = 4;
// The room a line edit keeps free on each side of its words.
constexpr int lineEditMargin = 2;
// The pictures in docs/DEVELOPING.md are two fifths of the window's size: small files.
constexpr qreal pictureScale = 0.4;

QString named(const QWidget &widget)
{
    const QString name = widget.accessibleName().isEmpty() ? widget.objectName() : widget.accessibleName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget.metaObject()->className()), name);
}

// Words as shown: a mnemonic's "&" takes no room, "&&" shows one.
QString shownWords(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

int wordsWidth(const QWidget &widget, const QString &text)
{
    int widest = 0;
    for (const QString &line : shownWords(text).split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// A label's words need more width than it has; a wrapping label, more height.
bool labelCut(const QLabel &label)
{
    if (label.text().isEmpty() || label.textFormat() == Qt::RichText || Qt::mightBeRichText(label.text()))
        return false;
    const int margins = 2 * label.margin() + std::max(label.indent(), 0);
    const QRect room = label.contentsRect().adjusted(0, 0, -margins, 0);
    if (label.wordWrap())
        return label.heightForWidth(label.width()) > label.height() + 1;
    return wordsWidth(label, label.text()) > room.width();
}

bool showsWords(const QAbstractButton &button)
{
    if (button.text().isEmpty())
        return false;
    if (const auto *tool = qobject_cast<const QToolButton *>(&button))
        return tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
    return true;
}

// A button's words (with its icon or tick box beside them) need more width than it has.
bool buttonCut(const QAbstractButton &button)
{
    if (!showsWords(button))
        return false;
    int needed = wordsWidth(button, button.text());
    if (qobject_cast<const QCheckBox *>(&button) || qobject_cast<const QRadioButton *>(&button)) {
        needed += button.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button) +
                  button.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
    } else {
        needed += 2 * buttonFrame;
        const auto *tool = qobject_cast<const QToolButton *>(&button);
        const bool beside = !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        if (!button.icon().isNull() && beside)
            needed += button.iconSize().width() + buttonFrame;
        // A button that opens its menu when pressed shows an arrow beside its words.
        if (tool && tool->menu() && tool->popupMode() != QToolButton::MenuButtonPopup)
            needed += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
    }
    return needed > button.width();
}

// A closed pop-up's chosen words need more width than its field beside the arrow.
bool comboCut(const QComboBox &box)
{
    if (box.isEditable() || box.currentText().isEmpty())
        return false;
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.currentText = box.currentText();
    option.currentIcon = box.itemIcon(box.currentIndex());
    option.iconSize = box.iconSize();
    QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + box.iconSize().width() + buttonFrame);
    return box.fontMetrics().horizontalAdvance(box.currentText()) > field.width();
}

// An empty field's grey hint needs more width than the field shows words in: the field
// cuts it short with "…". (Typed words scroll instead, as a user expects while typing.)
bool placeholderCut(const QLineEdit &field)
{
    if (!field.text().isEmpty() || field.placeholderText().isEmpty())
        return false;
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QRect words = field.style()
                            ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                            .marginsRemoved(field.textMargins())
                            .adjusted(lineEditMargin, 0, -lineEditMargin, 0);
    return field.fontMetrics().horizontalAdvance(field.placeholderText()) > words.width();
}

// Inside a scrolled view, which shows its part of what it holds by design.
bool scrolled(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent)
            return true;
    }
    return false;
}

// A widget a user reads or works: words, a field, a slider. Backdrops, drag handles and
// containers lie under or over others by design.
bool isControl(const QWidget &widget)
{
    return qobject_cast<const QLabel *>(&widget) || qobject_cast<const QAbstractButton *>(&widget) ||
           qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
           qobject_cast<const QAbstractSpinBox *>(&widget) || qobject_cast<const QAbstractSlider *>(&widget);
}

// Visible sibling controls that share some of `widget`'s place, each pair named once.
QStringList overlaps(const QWidget &widget, const QWidget &window)
{
    QStringList found;
    const QWidget *parent = widget.parentWidget();
    if (!parent || !isControl(widget))
        return found;
    const QList<QWidget *> siblings = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = siblings.indexOf(&widget) + 1; i < siblings.size(); ++i) {
        const QWidget *other = siblings.at(i);
        if (other->isWindow() || !other->isVisibleTo(&window) || !isControl(*other))
            continue;
        if (widget.geometry().intersects(other->geometry()))
            found << named(widget) + QStringLiteral(" overlaps ") + named(*other);
    }
    return found;
}

} // namespace

QStringList faults(const QWidget &window, QSize screen)
{
    QStringList found;
    if (window.width() > screen.width() || window.height() > screen.height())
        found << QStringLiteral("the window, %1x%2, is larger than the screen").arg(window.width()).arg(window.height());
    const QRect inside = window.rect();
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        if (child->isWindow() || !child->isVisibleTo(&window))
            continue;
        const QRect place(child->mapTo(&window, QPoint(0, 0)), child->size());
        if (!scrolled(*child, window) && !inside.contains(place))
            found << named(*child) + QStringLiteral(" lies outside the window, at ") +
                         QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        found << overlaps(*child, window);
        if (const auto *label = qobject_cast<const QLabel *>(child); label && labelCut(*label))
            found << named(*child) + QStringLiteral(" cuts its words \"") + label->text() + QLatin1Char('"');
        if (const auto *button = qobject_cast<const QAbstractButton *>(child); button && buttonCut(*button))
            found << named(*child) + QStringLiteral(" cuts its words \"") + button->text() + QLatin1Char('"');
        if (const auto *box = qobject_cast<const QComboBox *>(child); box && comboCut(*box))
            found << named(*child) + QStringLiteral(" cuts its choice \"") + box->currentText() + QLatin1Char('"');
        if (const auto *field = qobject_cast<const QLineEdit *>(child); field && placeholderCut(*field))
            found << named(*child) + QStringLiteral(" cuts its hint \"") + field->placeholderText() + QLatin1Char('"');
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(child);
            area && area->horizontalScrollBar()->isVisibleTo(&window) &&
            area->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !scrolled(*child, window))
            found << named(*child) + QStringLiteral(" scrolls sideways to show its content");
    }
    return found;
}

bool seenWithoutScrolling(const QWidget &control, const QWidget &window)
{
    if (!control.isVisibleTo(&window))
        return false;
    // A scroll area's viewport is one of the holders: what lies past its edge is scrolled to.
    for (const QWidget *holder = control.parentWidget(); holder; holder = holder->parentWidget()) {
        if (!holder->rect().contains(QRect(control.mapTo(holder, QPoint(0, 0)), control.size())))
            return false;
        if (holder == &window)
            return true;
    }
    return false;
}

void keepPicture(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVELO_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QImage picture = window.grab().toImage();
    const QImage small = picture.scaled(picture.size() * pictureScale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Quality 0: the strongest compression.
    small.convertToFormat(QImage::Format_RGB888).save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG", 0);
}

} // namespace WindowFit
