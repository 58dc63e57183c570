// What leaves the sheet, on its own: a real sheet of files, and small fakes of the
// neighbours the output reaches, which note each call. The whole window's output is tried
// in MainControllerShareTests.cpp, MainControllerUploadTests.cpp and
// MainControllerSnapshotsTests.cpp.
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "tests/Korvelo/MainWindow/FakeCommandTargets.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakePanelShowing.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QMainWindow>

#include <memory>

namespace {

// The one field the tests write, copy and read back. The same name serves all three steps, so they
// can't drift apart.
const QString snapshotField = QStringLiteral("Title/Object Name");

// Every neighbour of the output at once: the shown sheet and the main window are real, the
// rest note their calls.
class OutputFakes : public FakeCullSheet,
                       public ParentWindow,
                       public KeyTargets,
                       public FakeCommandTargets,
                       public FakeUserMessages,
                       public FakePanelShowing
{
public:
    // Six places are this object and the last is a function, which stays empty in these tests.
    SheetOutput::Neighbours neighbours() { return {*this, *this, *this, *this, *this, *this, credentialsPhoto}; }

    std::unique_ptr<QMainWindow> mainWindow = std::make_unique<QMainWindow>();
    std::function<void(const QString &photo)> credentialsPhoto;
    QStringList calls;

    void note(const QString &call) override { calls << call; }

    QMainWindow *window() const override { return mainWindow.get(); }

    bool previewKey() const override { return false; }
    QList<int> keyTargets() const override { return targets; }
};

// Two photos are enough, and the tests name them by index, 0 and 1: one to copy from and one to
// paste onto.
class SheetOutputAlone : public RoleSheetTest<OutputFakes, 2>
{
protected:
    // The snapshot is the program's one clipboard: each test starts and ends without.
    void SetUp() override
    {
        // Emptied before anything else, so a snapshot left by an earlier test in the same program
        // can't be pasted here.
        InfoModel::clipboard().reset();
        RoleSheetTest::SetUp();
    }
    void TearDown() override
    {
        // The base class waits for the writes of the sheet first, and only then is the clipboard
        // emptied.
        RoleSheetTest::TearDown();
        InfoModel::clipboard().reset();
    }

    QString titleOf(int photo) const { return fakes.shown->readMetadata(photo).value(snapshotField); }

    SheetOutput output{fakes.neighbours()};
};

} // namespace

// Goes through three steps in order: a paste without a snapshot, which only gives a message, then
// taking one, then pasting it.
TEST_F(SheetOutputAlone, ASnapshotOfTheFirstTargetIsPastedOntoTheTargetsOnlyOnceTaken)
{
    const IPTC::Changes dance{{snapshotField, IPTC::Value(QStringLiteral("First dance"))}};
    fakes.shown->writeMetadata({1}, [dance](int) { return dance; }, [](const QStringList &) {});
    // The title must have been written before the snapshot reads it, and the write is not finished
    // when writeMetadata() returns.
    drainWrites(*fakes.shown);

    fakes.targets = {0};
    output.pasteSnapshot();
    EXPECT_EQ(fakes.calls, QStringList{"red: Take a metadata snapshot first (Ctrl+Alt+C)."});

    fakes.calls.clear();
    // Photo 1 comes first and is the only one given a title. A snapshot taken from photo 0 would
    // show in the message's name and in the title pasted below.
    fakes.targets = {1, 0};
    output.takeSnapshot();
    EXPECT_EQ(fakes.calls, QStringList{"green: Metadata snapshot taken from " + fakes.shown->photos().at(1).name()});

    fakes.calls.clear();
    fakes.targets = {0};
    output.pasteSnapshot();
    // Both the "written" entry and the new title are checked only after the pending writes have
    // ended.
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, QStringList{"written: Snapshot pasted onto 1 photo"});
    EXPECT_EQ(titleOf(0), "First dance");
}

TEST_F(SheetOutputAlone, AnUploadNeedsPhotosAndGetsTheGivenOnesElseTheTargets)
{
    struct Row
    {
        const char *name;
        QList<int> targets;
        // No value means the targets are used. A list takes their place entirely: targets {1} with
        // ids {0} upload photo 0 only.
        std::optional<QList<int>> ids;
        QStringList calls;
    };
    const QList<Row> rows = {
        {"no photo chosen", {}, std::nullopt, {"red: Select the photos to upload."}},
        {"the targets", {1, 0}, std::nullopt, {"upload 1 0"}},
        {"the photos given, over the targets", {1}, QList<int>{0}, {"upload 0"}},
    };
    // Stands in for the upload window and notes into the same list as the messages, so each row
    // shows that either a message or an upload came, not both. The indexes keep their order, so
    // targets {1, 0} give "upload 1 0".
    output.presentUpload = [this](const QList<int> &photos, QWidget *) {
        QStringList words{QStringLiteral("upload")};
        for (int photo : photos)
            words << QString::number(photo);
        fakes.calls << words.join(QLatin1Char(' '));
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fakes.calls.clear();
        fakes.targets = row.targets;
        output.uploadPhotos(row.ids);
        EXPECT_EQ(fakes.calls, row.calls);
    }
}
