/*
 * Shows one main window and runs Qt's event loop, whose result is the exit code.
 */
#include "Korvelo/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelo"));
    QApplication::setOrganizationName(QStringLiteral("Korvelo"));

    MainWindow window;
    window.show();
    return app.exec();
}
