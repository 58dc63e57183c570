#include "Korvelo/Shell/ClipboardText.h"
#include "Korvelo/MainWindow/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelo"));
    QApplication::setOrganizationName(QStringLiteral("Korvelo"));

    ClipboardText::install();

    MainWindow window;
    window.show();
    return app.exec();
}
