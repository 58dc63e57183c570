#pragma once

#include <QBoxLayout>
#include <QWidget>

// A layout of controls as one widget, without margins, for a row's content.
inline QWidget *holding(QBoxLayout *layout)
{
    auto *holder = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(layout);
    return holder;
}
