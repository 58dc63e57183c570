#include "Korvelo/Shell/ClipboardText.h"
#include "Korvelo/MainWindow/MainController.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelo"));
    QApplication::setOrganizationName(QStringLiteral("Korvelo"));

    ClipboardText::install();

    MainController controller;
    if (!controller.restoreSession())
        controller.newTab();
    controller.window()->show();
    return app.exec();
}
