#pragma once

#include <QApplication>

// The widget application that view benchmarks paint in, made once on the offscreen
// platform; none when another benchmark of the run already made an application without
// widgets.
namespace BenchWidgets {

inline QApplication *application()
{
    static int argc = 1;
    static char name[] = "korvelo-bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: Qt's own globals may already be gone when statics are torn down.
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace BenchWidgets
