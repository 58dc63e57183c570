// The Selects commands' host on its own: small fakes of the window's neighbours, which note
// each call. The whole window's Selects commands are tried in the Selects suites.
#include "Korvelo/MainWindow/WindowSelectsHost.h"

#include "Korvelo/MainWindow/Seams/Window/BackupStatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/PaceJumps.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Window/SentLiveRequests.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "tests/Korvelo/MainWindow/FakeCellSelection.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeLoupeStepping.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"

#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Every neighbour of the host at once: the place and the windows are real, the rest note
// their calls or give what the test sets.
class SelectsHostFakes : public FakeCullSheet,
                       public ParentWindow,
                       public KeyTargets,
                       public FakeCellSelection,
                       public CommandTargets,
                       public SentLiveRequests,
                       public SheetFiltering,
                       public FakeLoupeStepping,
                       public PaceJumps,
                       public StatusLine,
                       public FakeUserMessages,
                       public BackupStatusLine
{
public:
    // Twelve slots, one for each base class, all of them filled by this one object.
    WindowSelectsHost::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    QStringList calls;
    bool keysOnLoupe = false;
    // The one answer to keyTargets, opPhotos and needPhotos alike. The cells' own selection is
    // held apart, in the cell selection fake.
    QList<int> chosen;
    QSet<QString> sent;
    std::optional<int> jumped;

    void note(const QString &call) override { calls << call; }

    // A real window owned by the fakes, so that the host's answer can be compared by pointer.
    QMainWindow *window() const override { return m_window.get(); }

    bool previewKey() const override { return keysOnLoupe; }
    QList<int> keyTargets() const override { return chosen; }


    QList<int> opPhotos() const override { return chosen; }
    // Answers with a list even when it is empty, so a host over these fakes never meets the
    // nullopt that means no photos.
    std::optional<QList<int>> needPhotos(const QString &) override { return chosen; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

    // Hands out the set itself, so what a caller inserts lands in the fakes.
    QSet<QString> &sentToLiveRequests() override { return sent; }
    // The change is noted but not run, as there is no filter here to change.
    void changeFilter(const std::function<void(SheetFilter &)> &) override { calls << "changeFilter"; }

    std::optional<int> jumpedFrom() const override { return jumped; }
    // Hands over the photo jumped from and forgets it in one step: with 7 held, the first call
    // gives 7 and the next gives nullopt.
    std::optional<int> returnFromJump() override { return std::exchange(jumped, std::nullopt); }

    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusSaying(const QString &said) override { calls << QStringLiteral("updateStatusSaying ") + said; }
    void refreshBackupStatus() override { calls << "refreshBackupStatus"; }

private:
    std::unique_ptr<QMainWindow> m_window = std::make_unique<QMainWindow>();
};

} // namespace

TEST(WindowSelectsHost, EachRequestReachesTheNeighbourThatCarriesIt)
{
    struct Case
    {
        const char *name;
        // Takes the SelectsHost interface, not the window's own class, so each request goes the
        // way the commands send it.
        std::function<void(SelectsHost &)> request;
        QString call;
    };
    // Arguments are part of the expected text where the fakes note them, as the 4 of the jump or
    // the green of the banner, so a request that loses its argument fails too.
    const QList<Case> cases = {
        {"back to the grid", [](SelectsHost &host) { host.showGrid(); }, "showGrid"},
        {"a jump in the loupe", [](SelectsHost &host) { host.jumpInPreview(4); }, "jumpInPreview 4"},
        {"the status line", [](SelectsHost &host) { host.updateStatus(); }, "updateStatus"},
        {"the backup rows", [](SelectsHost &host) { host.refreshBackupStatus(); }, "refreshBackupStatus"},
        {"the filter", [](SelectsHost &host) { host.changeFilter([](SheetFilter &) {}); }, "changeFilter"},
        {"a banner", [](SelectsHost &host) { host.showBanner("Sent", true, false); }, "green: Sent"},
        {"an alert", [](SelectsHost &host) { host.runAlert({.message = "Send?"}); }, "alert: Send?"},
    };
    for (const Case &each : cases) {
        // New fakes and a new host for each case. The list can then be compared whole, and a
        // request that also reached a second noting neighbour would fail.
        SelectsHostFakes fakes;
        WindowSelectsHost host(fakes.neighbours());
        each.request(host);
        EXPECT_EQ(fakes.calls, QStringList{each.call}) << each.name;
    }
}

TEST(WindowSelectsHost, AnswersWithWhatItsNeighboursHold)
{
    SelectsHostFakes fakes;
    WindowSelectsHost host(fakes.neighbours());
    // Two different lists, so that actionPhotos, which gives the cells' selection, can't be
    // mistaken for opPhotos, which gives the command's targets.
    fakes.selected = {1, 2};
    fakes.chosen = {2};
    fakes.keysOnLoupe = true;
    fakes.jumped = 7;
    fakes.where.setMode(SheetPlace::Mode::loupe);

    EXPECT_EQ(host.window(), fakes.window());
    EXPECT_EQ(host.actionPhotos(), (QList<int>{1, 2}));
    EXPECT_EQ(host.opPhotos(), QList<int>{2});
    EXPECT_TRUE(host.keysOnPreview());
    EXPECT_TRUE(host.inLoupe());
    // Inserted through the host and looked for in the fakes, which a copy handed out on the way
    // would not pass.
    host.sentToLiveRequests().insert("/photos/IMG_1.CR2");
    EXPECT_TRUE(fakes.sent.contains("/photos/IMG_1.CR2")) << "the sheet's own set, not a copy";
    // Asking leaves the jump in place; returning from it uses it up, so the same question then has
    // no answer.
    EXPECT_EQ(host.jumpedFrom(), 7);
    EXPECT_EQ(host.returnFromJump(), 7);
    EXPECT_EQ(host.jumpedFrom(), std::nullopt);
}

TEST(WindowSelectsHost, TheReviewBarShowsInThePreviewWindowOnceItIsMade)
{
    SelectsHostFakes fakes;
    WindowSelectsHost host(fakes.neighbours());
    // Comes before the window is made, and must neither fail nor make one just to show a bar.
    host.showReviewBar(true, "All reviewed");
    EXPECT_EQ(fakes.previewIfMade(), nullptr) << "showing the bar makes no preview window";

    // Asking for the preview makes the window. The cast isn't checked at run time and relies on
    // the host giving a PreviewWindow; it is needed to reach the toolbar.
    auto *preview = static_cast<PreviewWindow *>(host.preview());
    host.showReviewBar(true, "All reviewed");
    // Asks isHidden, not isVisible: a child is visible only once its window is on screen too,
    // while isHidden tells the button's own state.
    EXPECT_FALSE(preview->toolbar()->allReviewed()->isHidden());
    // The words matter only when the bar is shown, so hiding it passes none.
    host.showReviewBar(false, {});
    EXPECT_TRUE(preview->toolbar()->allReviewed()->isHidden());
}
