/*
 * Runs the same "Show Log" check on the bottom bars of both ingest windows. A table gives each one
 * the functions to build its bar, find its button and reach its log window, so the loop body needs
 * to know neither class. Each round writes a log, opens it through the button, then deletes the
 * file and presses again.
 */
#include "Korvelo/IngestWindow/Shared/IngestLogWindow.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBottomBar.h"
#include "tests/support/TestFiles.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// "Show Log" of both ingest windows shows the run's log in the program, whatever the
// desktop offers for text files (a desktop without a terminal opens none of its
// editors); a log gone since the run says so, naming it. Each press reads it afresh.
TEST(IngestLogWindow, ShowLogShowsTheLogInTheProgramInBothIngestWindows)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("Ingest 2025-06-14.log");
    const struct
    {
        const char *window;
        // The bar is passed around as a plain QWidget. The static casts below hold only because
        // each row gets back the bar that its own makeBar built.
        std::function<QWidget *(IngestModel &)> makeBar;
        std::function<QPushButton *(QWidget *)> showLog;
        std::function<const IngestLogWindow &(QWidget *)> logWindow;
    } windows[] = {
        {"folder ingest", [](IngestModel &model) { return new PMBottomBar(model); },
         [](QWidget *bar) { return static_cast<PMBottomBar *>(bar)->button("Show Log"); },
         [](QWidget *bar) -> const IngestLogWindow & { return static_cast<PMBottomBar *>(bar)->logWindow(); }},
        {"ingest wizard", [](IngestModel &model) { return new IngestFooter(model); },
         [](QWidget *bar) { return static_cast<IngestFooter *>(bar)->logButton(); },
         [](QWidget *bar) -> const IngestLogWindow & { return static_cast<IngestFooter *>(bar)->logWindow(); }},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.window);
        // Written in each round, because the previous one ended by deleting it.
        TestFiles::put(log, "copied IMG_0001.JPG\nverified IMG_0001.JPG\n");
        // Declared before the bar, so it is destroyed after the bar that was built on it.
        IngestModel model;
        model.setLogURL(log);
        std::unique_ptr<QWidget> bar(window.makeBar(model));
        bar->show();
        // The button's isVisible() and the mouse clicks need a bar that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        QPushButton *showLog = window.showLog(bar.get());
        ASSERT_TRUE(showLog && showLog->isVisible());

        QTest::mouseClick(showLog, Qt::LeftButton);
        HostedWindow *shown = window.logWindow(bar.get()).window();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->accessibleName(), "Ingest Log");
        auto *text = shown->findChild<QPlainTextEdit *>();
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->accessibleName(), "Log");
        EXPECT_EQ(text->toPlainText(), "copied IMG_0001.JPG\nverified IMG_0001.JPG\n");

        ASSERT_TRUE(QFile::remove(log));
        // The text widget found earlier is checked again, so the second press must refill the open
        // window and not build a new one.
        QTest::mouseClick(showLog, Qt::LeftButton);
        EXPECT_TRUE(text->toPlainText().startsWith("The ingest log at " + log + " couldn't be read: "))
            << text->toPlainText().toStdString();
    }
}
