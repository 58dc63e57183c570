/*
 * Times how soon folders made on disk appear under an open folder in the Navigator. The run is a
 * chain of callbacks: navTest makes a nested folder, settledPass makes five more one at a time,
 * closedCase makes one while the parent is collapsed, and removeNavigatorFolders deletes them all
 * and checks that they vanish. waitForFolder links the steps by polling the tree, and goes on even
 * after a timeout so that the later cases and the removal still run.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"

#include <QDir>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Every folder made here must start with this, since the last check finds leftovers by prefix.
const QString namePrefix = QStringLiteral("KV-navtest");
const QString firstName = QStringLiteral("KV-navtest-13");
const QString closedName = QStringLiteral("KV-navtest-14");
constexpr int settledPasses = 5;
constexpr auto showLimit = 10s;

// Used both to make and to remove the folders, so the two agree: passes 1 to 5 give KV-navtest-s1
// to KV-navtest-s5.
QString settledName(int pass)
{
    return QStringLiteral("KV-navtest-s%1").arg(pass);
}

} // namespace

NavigatorTree *Autotest::navigatorTree() const
{
    return main.views().navigator ? main.views().navigator->tree() : nullptr;
}

// An absent tree and an absent answer both read as an empty list, so a waiting caller simply polls
// again.
QStringList Autotest::shownUnderFolder() const
{
    const NavigatorTree *tree = navigatorTree();
    return tree ? tree->shownSubfolders(folder).value_or(QStringList()) : QStringList();
}

void Autotest::navTest()
{
    NavigatorTree *tree = navigatorTree();
    if (!tree || !tree->openInNavigator(folder)) {
        finding(QStringLiteral("couldn't open %1 in the Navigator").arg(folder));
        finish();
        return;
    }
    print(QStringLiteral("open: ") + printedList(shownUnderFolder()));
    // A card's folders arrive nested: the new folder's own children must not hold it up.
    QDir(folder).mkpath(firstName + QStringLiteral("/Ana Ruiz/NIKON Z 8 (0000)"));
    waitForFolder(firstName, Clock::now(), [this] {
        QTimer::singleShot(1s, this, [this] {
            if (!isFinished())
                settledPass(1);
        });
    });
}

// Hands the same made time to each poll, so the printed figure is the whole delay, to within about
// the 10 ms between polls.
void Autotest::waitForFolder(const QString &name, Clock::time_point made, std::function<void()> then)
{
    if (isFinished())
        return;
    const QStringList shown = shownUnderFolder();
    if (shown.contains(name)) {
        print(QString::asprintf("%s shown %.0f ms after it was made", name.toUtf8().constData(), millisecondsSince(made)));
        then();
        return;
    }
    // The message below spells out 10 s, so it must change along with showLimit.
    if (Clock::now() - made > showLimit) {
        finding(name + QStringLiteral(" NOT shown after 10 s: ") + printedList(shown));
        then();
        return;
    }
    QTimer::singleShot(10ms, this, [this, name, made, then = std::move(then)] { waitForFolder(name, made, then); });
}

void Autotest::settledPass(int pass)
{
    QDir(folder).mkpath(settledName(pass));
    waitForFolder(settledName(pass), Clock::now(), [this, pass] {
        if (pass >= settledPasses) {
            closedCase();
            return;
        }
        // A second's quiet parts one pass from the next, so each folder arrives by itself.
        QTimer::singleShot(1s, this, [this, pass] {
            if (!isFinished())
                settledPass(pass + 1);
        });
    });
}

void Autotest::closedCase()
{
    if (NavigatorTree *tree = navigatorTree())
        tree->collapseForTest(folder);
    QDir(folder).mkpath(closedName);
    // The parent stays collapsed for 1.5 s after the folder is made, so the change happens wholly
    // while it is closed.
    QTimer::singleShot(1500ms, this, [this] {
        if (isFinished())
            return;
        if (NavigatorTree *tree = navigatorTree())
            tree->openInNavigator(folder);
        print(QStringLiteral("closed while made, then opened: at once ") + printedList(shownUnderFolder()));
        // Counts from the reopening, leaving out the time spent closed.
        waitForFolder(closedName, Clock::now(), [this] { removeNavigatorFolders(); });
    });
}

void Autotest::removeNavigatorFolders()
{
    QStringList made{firstName, closedName};
    for (int pass = 1; pass <= settledPasses; ++pass)
        made.append(settledName(pass));
    for (const QString &name : std::as_const(made))
        QDir(QDir(folder).filePath(name)).removeRecursively();
    QTimer::singleShot(1500ms, this, [this] {
        if (isFinished())
            return;
        const QStringList shown = shownUnderFolder();
        const bool left = std::any_of(shown.cbegin(), shown.cend(), [](const QString &name) { return name.startsWith(namePrefix); });
        if (left)
            finding(QStringLiteral("after removing them: STILL shown ") + printedList(shown));
        else
            print(QStringLiteral("after removing them: gone"));
        finish();
    });
}
