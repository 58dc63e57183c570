// Buttons that hand something to the desktop (a folder to its file manager, a page to its
// browser, a message to its mail program) say so in a message box over their window when
// nothing on the desktop opens it. The tests' desktop has neither.
#include "Korvelo/Shell/Home/AppInfo.h"
#include "Korvelo/Shell/Home/WelcomeView.h"
#include "Korvelo/SettingsWindow/CachingPage.h"
#include "KorveloCore/Support/AppPaths.h"
#include "tests/support/Named.h"
#include "tests/support/QStringPrinting.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the message box said that the press brought up over `window`, closing it; empty
// when none came.
QString saidOnPress(QWidget &window, QPushButton *button)
{
    QString said;
    QWidget *over = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *shown : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(shown); box && box->isVisible()) {
                said = box->text();
                over = box->parentWidget();
                box->accept();
            }
    });
    watch.start(20);
    QTimer::singleShot(std::chrono::seconds(20), &watch, &QTimer::stop);
    button->click();
    watch.stop();
    EXPECT_EQ(over, &window) << "the box stands over the window where the user pressed";
    return said;
}

} // namespace

TEST(UnopenedNotice, ButtonsSayWhatNothingOnTheDesktopOpened)
{
    struct Row
    {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> window;
        QString button;
        QString said;
    };
    const Row rows[] = {
        {"Welcome › Open the Event Guide", [] { return std::make_unique<WelcomeView>([] {}); },
         QStringLiteral("Open the Event Guide"), QStringLiteral("No web browser on this desktop opened https://korvelo.app.")},
        {"Welcome › the support address", [] { return std::make_unique<WelcomeView>([] {}); }, AppInfo::supportAddress(),
         QStringLiteral("No mail program on this desktop opened support@korvelo.app.")},
        {"Welcome › the web site", [] { return std::make_unique<WelcomeView>([] {}); }, AppInfo::siteDomain(),
         QStringLiteral("No web browser on this desktop opened https://korvelo.app.")},
        {"Settings › Caching › Show in File Manager",
         [] { return std::make_unique<CachingPage>([](const Alert &) { return 0; }); }, QStringLiteral("Show in File Manager"),
         // Where no file manager shows the folder selected, the folder holding it is opened.
         QStringLiteral("No file manager on this desktop opened ") + QFileInfo(AppPaths::support()).path() + QStringLiteral(".")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<QWidget> window = row.window();
        window->show();
        QPushButton *button = withText<QPushButton>(*window, row.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(saidOnPress(*window, button), row.said);
    }
}
