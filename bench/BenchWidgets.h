#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryFile>

// The widget application that view benchmarks paint in, made once on the offscreen
// platform with a 1920 x 1080 screen; none when another benchmark of the run already made
// an application without widgets.
namespace BenchWidgets {

inline QApplication *application()
{
    static int argc = 1;
    static char name[] = "korvelo-bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // A desktop's screen, so that what sizes itself to the screen (a slide show, a
        // window's first size) works as hard as on a user's.
        static QTemporaryFile screens;
        if (screens.open()) {
            screens.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                           "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
            screens.flush();
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        // Never destroyed: Qt's own globals may already be gone when statics are torn down.
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace BenchWidgets
