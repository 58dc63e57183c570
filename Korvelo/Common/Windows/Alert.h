#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// A modal question to the user: a message, a longer informative text and the buttons in
// the order they are offered. The answer is the index of the button pressed.
struct Alert
{
    QString message;
    QString informative;
    QStringList buttons;
    // The title of a check box under the text ("Do the same for the rest"), none when
    // empty. Whoever runs the alert writes into `ticked` whether the box was ticked.
    QString checkBox;
    std::shared_ptr<bool> ticked = std::make_shared<bool>(false);

    // The button that dismisses the alert without acting ("Cancel"), also taken by Escape.
    static inline const QString cancel = QStringLiteral("Cancel");

    // Runs the alert as a modal message box on the main thread and returns the index of
    // the button pressed (that of "Cancel" when the box is closed another way). Given a
    // window, the box is modal to that window alone; otherwise to the whole program, over
    // the window the user works in (DialogOwner).
    int runModal(QWidget *window = nullptr) const;
};
