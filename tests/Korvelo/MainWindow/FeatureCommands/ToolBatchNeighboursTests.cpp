// What every Tools batch shares, on its own: a real sheet of files, and small fakes of the
// window's neighbours, which note each call. The report forms on the whole window are
// tried in ToolBatchTests.cpp.
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/TaskRow.h"
#include "Korvelo/MainWindow/CommandTargets.h"
#include "Korvelo/MainWindow/CommandWindow.h"
#include "Korvelo/MainWindow/FileBatches.h"
#include "Korvelo/MainWindow/OutputRuns.h"
#include "Korvelo/MainWindow/PanelShowing.h"
#include "Korvelo/MainWindow/SheetLoading.h"
#include "Korvelo/MainWindow/UserMessages.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include <QMainWindow>

#include <memory>

namespace {

// Every neighbour of a command at once: the sheet and the window are real, the rest note
// their calls; alerts take the answer `answer`.
class CommandFakes : public CommandWindow,
                       public CommandTargets,
                       public UserMessages,
                       public SheetLoading,
                       public FileBatches,
                       public PanelShowing,
                       public OutputRuns
{
public:
    CommandNeighbours neighbours() { return {*this, *this, *this, *this, *this, *this, *this}; }

    std::shared_ptr<Library> shown;
    std::unique_ptr<QMainWindow> mainWindow = std::make_unique<QMainWindow>();
    bool selfTest = false;
    int answer = 0;
    QList<int> chosen;
    QStringList calls;

    const std::shared_ptr<Library> &library() const override { return shown; }
    QMainWindow *window() const override { return mainWindow.get(); }
    QWidget *keyWindow() override { return mainWindow.get(); }
    void showTasks(QList<TaskRow>) override { calls << "tasks"; }
    bool selfTestRun() const override { return selfTest; }

    QList<int> opPhotos() const override { return chosen; }
    std::optional<QList<int>> needPhotos(const QString &) override { return chosen; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

    void showBanner(const QString &message, bool good, bool) override
    {
        calls << (good ? QStringLiteral("green: ") : QStringLiteral("red: ")) + message;
    }
    WriteReport bannerWhenWritten(const std::optional<QString> &) override
    {
        return [this](const QStringList &) { calls << "written"; };
    }
    int runAlert(const Alert &alert) override
    {
        calls << QStringLiteral("alert: ") + alert.message;
        return answer;
    }
    void showError(const QString &title, const std::exception &) override { calls << QStringLiteral("error: ") + title; }
    const AlertRunner &alertRunner() const override { return m_noRunner; }
    void alertLater(Alert alert, std::function<void(int)>) override { calls << QStringLiteral("later: ") + alert.message; }

    void open(const QStringList &, bool, bool, bool, bool) override { calls << "open"; }
    void rescan(const std::optional<QSet<QString>> &) override { calls << "rescan"; }

    void copyPhotos(const CopyModel &, const std::optional<QString> &) override { calls << "copy"; }
    void reportBatch(const QStringList &, const QString &, const QString &) override { calls << "report"; }

    HostedWindow *showPanel(const QString &key, const QString &, QSize,
                            const std::function<QWidget *(std::function<void()>)> &) override
    {
        calls << QStringLiteral("panel ") + key;
        return nullptr;
    }
    HostedWindow *openPanel(const QString &) const override { return nullptr; }
    void floatOverSheet(const QString &key) override { calls << QStringLiteral("float ") + key; }

    void checkSocialCrop(const QList<Photo> &, const std::optional<SocialSize> &, const QString &,
                         SocialCropDone) override
    {
        calls << "socialCrop";
    }
    void runEmail(const EmailSettings &, const QList<int> &, const std::shared_ptr<Library> &) override
    {
        calls << "email";
    }
    void runUpload(const UploadConnection &, bool, const QList<int> &, const std::shared_ptr<Library> &) override
    {
        calls << "upload";
    }

private:
    AlertRunner m_noRunner;
};

class ToolBatchAlone : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Beep::setListener([this] { ++beeps; });
        raw(QStringLiteral("IMG_1"));
        raw(QStringLiteral("IMG_2"));
        fakes.shown = open();
    }
    void TearDown() override
    {
        Beep::setListener({});
        LibraryTest::TearDown();
    }

    CommandFakes fakes;
    int beeps = 0;
};

} // namespace

// The chosen photos as they are; without a sheet nothing at all; with nothing chosen a
// beep and the red banner naming the command's verb.
TEST_F(ToolBatchAlone, ThePhotosAreTheChosenOnesElseABeepAndABanner)
{
    fakes.chosen = {1, 0};
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), (QList<int>{1, 0}));
    EXPECT_TRUE(fakes.calls.isEmpty());

    fakes.chosen.clear();
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), std::nullopt);
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("red: Select the photos to trim first.")});
    EXPECT_EQ(beeps, 1);

    fakes.calls.clear();
    fakes.shown.reset();
    fakes.chosen = {0};
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), std::nullopt);
    EXPECT_TRUE(fakes.calls.isEmpty());
    EXPECT_EQ(beeps, 1);
}

// The user's first button goes on, another stops; a self-test run goes on unasked.
TEST_F(ToolBatchAlone, TheQuestionIsAskedUnlessASelfTestDrivesTheWindow)
{
    const Alert question{QStringLiteral("Go on?"), QString(), {QStringLiteral("Go"), Alert::cancel}, QString()};
    EXPECT_TRUE(ToolBatch::confirm(fakes.neighbours(), question));
    fakes.answer = 1;
    EXPECT_FALSE(ToolBatch::confirm(fakes.neighbours(), question));
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("alert: Go on?"), QStringLiteral("alert: Go on?")}));

    fakes.calls.clear();
    fakes.selfTest = true;
    EXPECT_TRUE(ToolBatch::confirm(fakes.neighbours(), question));
    EXPECT_TRUE(fakes.calls.isEmpty());
}

// A batch that made new files has the folder read again before it reports, since a new
// sheet would hide the banner; one that changed facts only reports.
TEST_F(ToolBatchAlone, TheFolderIsReadAgainBeforeTheReport)
{
    const LiveNeighbours live(fakes.neighbours());
    ToolBatch::runCounted(live, *fakes.shown, {0, 1}, [](const Photo &) {}, QStringLiteral("Done"),
                          ToolBatch::Refresh::folder);
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("rescan"), QStringLiteral("green: Done: 2 photos")}));

    fakes.calls.clear();
    ToolBatch::runCounted(live, *fakes.shown, {0}, [](const Photo &) {}, QStringLiteral("Done"),
                          ToolBatch::Refresh::facts);
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("green: Done: 1 photo")});
}

// The end of a batch that comes back after the window has gone reaches none of the
// window's neighbours.
TEST_F(ToolBatchAlone, NothingIsToldOnceTheWindowHasGone)
{
    ToolBatch::runCounted(LiveNeighbours(fakes.neighbours()), *fakes.shown, {0, 1}, [](const Photo &) {},
                          QStringLiteral("Done"), ToolBatch::Refresh::folder);
    fakes.mainWindow.reset();
    drainWrites(*fakes.shown);
    EXPECT_TRUE(fakes.calls.isEmpty()) << fakes.calls.join(u'|').toStdString();
}
