/*
 * Gives the window its title, starting size and minimum size, and fills the centre with a
 * placeholder label.
 */
#include "Korvelo/MainWindow/MainWindow.h"

#include <QLabel>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Korvelo"));
    resize(1400, 900);
    setMinimumSize(1180, 600);
    auto *placeholder = new QLabel(QStringLiteral("Korvelo"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}
