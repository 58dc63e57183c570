#include "Korvelo/Shell/Launch/DeferredQuit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main loop's exit code; 1 when it had to be ended from outside because the quit
// never came.
int runMainLoop(DeferredQuit &quit)
{
    quit.mainLoopStarting();
    QTimer::singleShot(std::chrono::seconds(30), [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}

} // namespace

// A signal read while the launch scans a folder in an event loop of its own.
TEST(DeferredQuit, AQuitAskedForDuringTheLaunchEndsTheMainLoopOnceItRuns)
{
    DeferredQuit quit;
    QEventLoop launch;
    QTimer::singleShot(0, &launch, [&] {
        quit.request();
        launch.quit();
    });
    launch.exec();

    EXPECT_EQ(runMainLoop(quit), 0);
}

TEST(DeferredQuit, AQuitAskedForWhileTheMainLoopRunsEndsIt)
{
    DeferredQuit quit;
    QTimer::singleShot(0, &quit, [&] { QTimer::singleShot(0, &quit, &DeferredQuit::request); });

    EXPECT_EQ(runMainLoop(quit), 0);
}

// The session ends (SIGTERM at logout) while a question waits for an answer it can't be
// closed without: the program still ends, through the question's own event loop.
TEST(DeferredQuit, AQuitAskedForWhileAQuestionIsOpenEndsTheProgram)
{
    DeferredQuit quit;
    QMessageBox question;
    question.setText(QStringLiteral("How do you want to cull?"));
    question.addButton(QStringLiteral("In Stacks"), QMessageBox::AcceptRole);
    question.addButton(QStringLiteral("One by One"), QMessageBox::AcceptRole);
    QTimer::singleShot(0, &quit, [&] {
        QTimer::singleShot(100, &quit, &DeferredQuit::request);
        question.exec();
    });

    EXPECT_EQ(runMainLoop(quit), 0);
}
