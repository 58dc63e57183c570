// The test hooks as a test script sends them: signals from dbus-send on this test's own
// session bus.
#include "Korvelo/Shell/TestHooks.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/Shell/AppDelegate.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Sends the hook `name` with `argument` (dbus-send's "type:value") and waits until it ran.
void send(const QString &name, const QString &argument)
{
    QProcess sender;
    sender.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                                               TestHooks::objectPath(), TestHooks::interfaceName() + '.' + name,
                                               argument});
    ASSERT_TRUE(sender.waitForFinished());
    ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
}

} // namespace

TEST(TestHooks, PayloadsBecomeOnePathOrAListWithoutBlankLines)
{
    struct Row
    {
        const char *name;
        QVariantList arguments;
        std::optional<QString> one;
        QStringList list;
    };
    const QList<Row> rows = {
        {"a path", {QStringLiteral("/a/b")}, QStringLiteral("/a/b"), {"/a/b"}},
        {"two lines with a blank one between", {QStringLiteral("/a\n\n/b\n")}, QStringLiteral("/a\n\n/b\n"), {"/a", "/b"}},
        {"blank", {QStringLiteral(" \n")}, std::nullopt, {}},
        {"empty", {QString()}, std::nullopt, {}},
        {"not a string", {42}, std::nullopt, {}},
        {"nothing", {}, std::nullopt, {}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(TestHooks::onePath(row.arguments), row.one) << row.name;
        EXPECT_EQ(TestHooks::pathList(row.arguments), row.list) << row.name;
    }
}

TEST(TestHooks, EachHookSentWithDbusSendReachesItsAction)
{
    TestHooks hooks;
    ASSERT_TRUE(hooks.listen());
    QStringList ran;
    hooks.sendToLiveRequests = [&] { ran.append(QStringLiteral("live")); };
    hooks.dropOnSheet = [&](const QStringList &paths) { ran.append(QStringLiteral("drop ") + paths.join('|')); };
    hooks.ingestFolder = [&](const QString &path) { ran.append(QStringLiteral("ingest ") + path); };
    hooks.openFolder = [&](const QString &path, bool recursive) {
        ran.append((recursive ? QStringLiteral("deep ") : QStringLiteral("open ")) + path);
    };
    hooks.spaceSaverDrop = [&](const QStringList &paths) { ran.append(QStringLiteral("saver ") + paths.join('|')); };

    send("openFolder", "int32:7");       // not a string: nothing
    send("ingestFolder", "string:");     // empty: nothing
    send("sendToLiveRequests", "string:");
    send("dropOnSheet", "string:/a.jpg\n\n/b.jpg");
    send("dropOnSheet", "int32:1");      // an empty list is still passed on
    send("ingestFolder", "string:/card");
    send("openFolder", "string:/shoot");
    send("openFolderRecursive", "string:/shoot");
    send("spaceSaverDrop", "string:/c.jpg");
    QStringList expected = {"live", "drop /a.jpg|/b.jpg", "drop ", "ingest /card", "open /shoot", "deep /shoot",
                            "saver /c.jpg"};
    ASSERT_TRUE(Wait::until([&] { return ran.size() >= expected.size(); })) << ran.join(", ").toStdString();
    // Each signal comes from a sender of its own, so the bus keeps no order between them.
    ran.sort();
    expected.sort();
    EXPECT_EQ(ran, expected);
}

TEST(TestHooks, AnOpenFolderHookOpensTheFolderInTheRunningWindow)
{
    QTemporaryDir folder;
    Fixtures::writeJpeg(folder.path(), QStringLiteral("IMG_001.JPG"));
    qputenv("KV_UI_HOOKS", "1");
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    qunsetenv("KV_UI_HOOKS");
    ASSERT_TRUE(delegate.testHooks());

    QVariantList dropped;
    Notifications::center().observe(AppDelegate::spaceSaverTestDrop, &delegate, [&](const Notification &posted) {
        dropped = posted.userInfo.value(QStringLiteral("urls")).toList();
    });
    send("spaceSaverDrop", "string:/x/a.jpg\n/x/b.jpg");
    send("openFolder", "string:" + folder.path());
    ASSERT_TRUE(Wait::until([&] { return delegate.main().library() != nullptr; }));
    EXPECT_EQ(delegate.main().library()->folders(), QStringList{folder.path()});
    EXPECT_EQ(delegate.main().sheetDataSource().numberOfItems(), 1);
    EXPECT_EQ(dropped, (QVariantList{QUrl::fromLocalFile("/x/a.jpg"), QUrl::fromLocalFile("/x/b.jpg")}));
    delegate.willQuit();
}

TEST(TestHooks, WithoutTheEnvironmentVariableNoHookListens)
{
    qunsetenv("KV_UI_HOOKS");
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    EXPECT_FALSE(delegate.testHooks());
    delegate.willQuit();
}
