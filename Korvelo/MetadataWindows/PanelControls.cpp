/*
 * Builds small Qt controls on the heap and leaves their ownership to the given parent or, without
 * one, to the widget whose layout takes them in. The closing row is put together from the same
 * buttons, and clear() empties a layout so that it can be filled again.
 */
#include "Korvelo/MetadataWindows/PanelControls.h"

#include "Korvelo/Common/Windows/Alert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace PanelControls {

QLabel *helpText(const QString &text, TextSize size, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    QFont font = label->font();
    // Relative to the inherited font: 10 points become 8.5 for a caption and 9.5 for a callout.
    font.setPointSizeF(font.pointSizeF() * (size == TextSize::Caption ? 0.85 : 0.95));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton *button(const QString &title, std::function<void()> pressed, QWidget *parent)
{
    auto *result = new QPushButton(title, parent);
    result->setAccessibleName(title);
    result->setAutoDefault(false);
    QObject::connect(result, &QPushButton::clicked, result, [pressed = std::move(pressed)] { pressed(); });
    return result;
}

QLineEdit *field(const QString &name, const QString &placeholder, QWidget *parent)
{
    auto *result = new QLineEdit(parent);
    result->setAccessibleName(name);
    result->setPlaceholderText(placeholder);
    result->setClearButtonEnabled(false);
    return result;
}

QHBoxLayout *closingRow(QWidget *panel, const QString &confirmTitle, std::function<void()> confirm,
                        std::function<void()> cancel, QPushButton **confirmButton)
{
    auto *confirming = button(confirmTitle, std::move(confirm));
    confirming->setDefault(true);
    // Answers while the focus is in the panel or one of its children, not elsewhere in the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Copies `cancel`, since the button below still needs it; moving it here would leave that
    // button with an empty function to call.
    QObject::connect(escape, &QShortcut::activated, panel, [cancel] { cancel(); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button(QStringLiteral("Cancel"), std::move(cancel)));
    row->addWidget(confirming);
    if (confirmButton)
        *confirmButton = confirming;
    return row;
}

void tell(QWidget *panel, const QString &message, const QString &details)
{
    Alert alert;
    alert.message = message;
    alert.informative = details;
    alert.buttons = {QStringLiteral("OK")};
    alert.runModal(panel->window());
}

// takeAt() hands over the item, and deleting that doesn't delete its widget, so the two are
// disposed of separately. The widget waits for deleteLater() because its own click handler may be
// the caller.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *control = item->widget()) {
            control->hide();
            control->setParent(nullptr);
            control->deleteLater();
        }
        delete item;
    }
}

} // namespace PanelControls
