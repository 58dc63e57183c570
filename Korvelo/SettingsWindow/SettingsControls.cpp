/*
 * Makes the building blocks of the settings pages: a control is created, named for assistive
 * technology, bound to its key and, where asked, anchored for the search. The versions that take a
 * form call the plain ones and then add the row. Controls made without a parent belong to the
 * caller until a layout takes them in.
 */
#include "Korvelo/SettingsWindow/SettingsControls.h"

#include "Korvelo/SettingsWindow/DefaultsBinding.h"
#include "Korvelo/SettingsWindow/SettingMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace SettingsControls {

QComboBox *picker(const QString &name, const Items &items, const QString &key, const QVariant &fallback)
{
    auto *combo = new QComboBox;
    combo->setAccessibleName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto &[text, value] : items)
        combo->addItem(text, value);
    // Bound once the items are in, so a stored value has an item to be matched with.
    DefaultsBinding::picker(combo, key, fallback);
    return combo;
}

QComboBox *picker(QFormLayout *form, const QString &label, const Items &items, const QString &key,
                  const QVariant &fallback, const QString &anchor)
{
    QComboBox *combo = picker(label, items, key, fallback);
    // With no anchor the property is left unset, and a search jump can't land on this row.
    if (!anchor.isEmpty())
        SettingMark::anchor(combo, anchor);
    form->addRow(label, combo);
    return combo;
}

QCheckBox *toggle(const QString &text, const QString &key, bool fallback, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setAccessibleName(text);
    DefaultsBinding::toggle(box, key, fallback);
    return box;
}

// Binding and naming come from the plain version, which leaves the box without a parent; addRow
// then gives it to the form's widget.
QCheckBox *toggle(QFormLayout *form, const QString &text, const QString &key, bool fallback, const QString &anchor)
{
    QCheckBox *box = toggle(text, key, fallback);
    if (!anchor.isEmpty())
        SettingMark::anchor(box, anchor);
    form->addRow(box);
    return box;
}

QWidget *radioPair(const QString &off, const QString &on, const QString &key, const QString &name)
{
    // Radio buttons exclude each other among the children of one parent. A widget of their own
    // keeps this pair apart from any other pair on the page.
    auto *pair = new QWidget;
    pair->setAccessibleName(name);
    auto *column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, 0, 0);
    auto *offButton = new QRadioButton(off);
    auto *onButton = new QRadioButton(on);
    offButton->setAccessibleName(off);
    onButton->setAccessibleName(on);
    column->addWidget(offButton);
    column->addWidget(onButton);
    DefaultsBinding::radio(offButton, onButton, key, false);
    return pair;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    QFont font = label->font();
    // A 10-point font becomes 8.5 points.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // A palette role and not a fixed colour, so the caption follows a change of theme.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton *ownWindow(const std::function<void(const QString &command)> &send, const QString &command)
{
    auto *button = new QPushButton(QObject::tr("Open in Its Own Window"));
    button->setAccessibleName(button->text());
    // The lambda keeps its own copies of both, so they may go out of scope in the caller. With an
    // empty `send` a click does nothing.
    QObject::connect(button, &QPushButton::clicked, button, [send, command] {
        if (send)
            send(command);
    });
    return button;
}

// `form` must not be null, as the new layout is written through it. The parameter hides the
// function of the same name, which is why the call inside is qualified.
QGroupBox *section(const QString &title, QFormLayout **form)
{
    auto *box = new QGroupBox(title);
    box->setAccessibleName(title);
    *form = SettingsControls::form(box);
    return box;
}

QGroupBox *anchoredSection(const QString &title, const QString &anchor, QVBoxLayout **column)
{
    auto *box = new QGroupBox(title);
    box->setAccessibleName(title);
    *column = new QVBoxLayout(box);
    // The anchor sits on this row and not on the box because the search mark surrounds the
    // anchored widget: here it becomes a thin band at the top and not a fill behind the whole
    // section.
    auto *anchorRow = new QWidget;
    anchorRow->setFixedHeight(0);
    SettingMark::anchor(anchorRow, anchor);
    (*column)->addWidget(anchorRow);
    return box;
}

QWidget *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QFormLayout *form(QWidget *page)
{
    auto *layout = new QFormLayout(page);
    // Fields keep the width they ask for, however wide the window gets, and labels stay beside
    // them instead of moving above.
    layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return layout;
}

} // namespace SettingsControls
