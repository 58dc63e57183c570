#pragma once

#include <QString>
#include <QWidget>

// The first widget of type T below `root` whose accessible name is `name` (as a screen
// reader finds a control), or nullptr.
template <typename T>
T *named(QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>())
        if (child->accessibleName() == name)
            return child;
    return nullptr;
}

// The first widget of type T below `root` whose text is `text` (as a user reads a label or
// a button), or nullptr.
template <typename T>
T *withText(const QWidget &root, const QString &text)
{
    for (T *child : root.findChildren<T *>())
        if (child->text() == text)
            return child;
    return nullptr;
}
