#include "Korvelo/Common/Windows/Alert.h"

#include "Korvelo/Common/Windows/DialogOwner.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

int Alert::runModal(QWidget *window) const
{
    // Without a window given it stops the whole program, over the window the user works in.
    QMessageBox box(window ? window : DialogOwner::window());
    if (window)
        box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informative);
    QList<QAbstractButton *> made;
    for (const QString &title : buttons) {
        const bool cancels = title == cancel;
        QPushButton *button = box.addButton(title, cancels ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        if (cancels)
            box.setEscapeButton(button);
        made.append(button);
    }
    if (!made.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(made.first()));
    QCheckBox *tickBox = checkBox.isEmpty() ? nullptr : new QCheckBox(checkBox);
    if (tickBox)
        box.setCheckBox(tickBox);
    box.exec();
    *ticked = tickBox && tickBox->isChecked();
    const qsizetype pressed = made.indexOf(box.clickedButton());
    return int(pressed >= 0 ? pressed : buttons.indexOf(cancel));
}
