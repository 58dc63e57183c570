// The Tools menu's metadata batches on the real main window controller over real files:
// which photos they take, what they ask, what reaches the files, and their one report.
#include "Korvelo/MainWindow/FeatureCommands/MetadataToolCommands.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/Tools/AdjustTimesView.h"
#include "Korvelo/Tools/RemapView.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the tool commands the way a user does: write files into `root`, open them with
// `openSheet`, select with `choose`, run a command, answer its prompt with `press`, then wait in
// `reported`. The members are public because the lambdas in `formCases` are not members of the
// class, yet they reach the controller and the open prompt through a reference to the fixture.
class MetadataToolsTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Alerts are recorded and answered with 0 instead of being shown. For the delete question
        // 0 means go ahead; CancelledRunsNothing swaps in a runner that answers 1.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
        Beep::setListener([this] { ++beeps; });
        controller.window()->show();
    }
    void TearDown() override
    {
        // The listener is set through a static call and captures `this`, so it has to be cleared
        // before the fixture is destroyed.
        Beep::setListener({});
        for (QDialog *sheet : controller.window()->findChildren<QDialog *>())
            delete sheet;
    }

    QString jpeg(const QString &name, const Fixtures::JpegFields &fields = {})
    {
        return Fixtures::writeJpeg(root.path(), name, fields);
    }
    // A file that calls itself a JPEG and is none: every rewrite of it fails.
    QString broken(const QString &name)
    {
        TestFiles::put(root.filePath(name), QByteArray("not a picture at all"));
        return root.filePath(name);
    }
    // `photos` counts every visible file, the ones from `broken` included. A failed wait ends only
    // this helper, not the test that called it.
    void openSheet(int photos)
    {
        controller.sheetTabs().open({root.path()}, false, false, false, false);
        // The library may still be null on early polls, so it is fetched anew each time. The last
        // condition waits for each photo's info, so that a command doesn't start on a half-read
        // sheet.
        ASSERT_TRUE(Wait::until([&] {
            const std::shared_ptr<Library> &library = controller.library();
            return library && library->visible().size() == photos && library->isMetadataReady()
                   && std::all_of(library->infos().cbegin(), library->infos().cend(), [](const auto &info) { return info.has_value(); });
        }));
    }
    // Gives an index into `photos()`, which is not a cell number. A function that returns a value
    // can't use ASSERT, so a missing name records a failure and gives -1.
    int position(const QString &name) const
    {
        const QList<Photo> &photos = controller.library()->photos();
        for (int i = 0; i < photos.size(); ++i)
            if (photos[i].name() == name)
                return i;
        ADD_FAILURE() << "no photo " << name.toStdString();
        return -1;
    }
    // Chooses the cells of the photos named.
    void choose(const QStringList &names)
    {
        // Cells and photos are numbered separately, so each cell is selected alone and `opPhotos`
        // tells which photo it stands for. The matching cells are then selected together,
        // replacing the probe's last selection. A name that matches no cell is left out without a
        // failure.
        QSet<int> cells;
        for (int cell = 0; cell < controller.library()->visible().size(); ++cell) {
            controller.sheetTargets().selectCells({cell});
            const QList<int> photos = controller.sheetTargets().opPhotos();
            if (!photos.isEmpty() && names.contains(controller.library()->photos().at(photos.first()).name()))
                cells.insert(cell);
        }
        controller.sheetTargets().selectCells(cells);
    }
    // Null when no prompt is open. The search takes in all of the window's descendants and gives
    // one dialog, so the tests keep a single prompt open at a time.
    QDialog *sheet() const { return controller.window()->findChild<QDialog *>(); }
    void press(const QString &title) const
    {
        ASSERT_TRUE(sheet());
        QPushButton *button = withText<QPushButton>(*sheet(), title);
        ASSERT_TRUE(button) << "no button " << title.toStdString();
        button->click();
    }
    QString banner() const
    {
        // A hidden banner reads as empty, even if its old text is still stored.
        const WindowMessages::Banner &shown = controller.windowMessages().banner();
        return shown.shown ? shown.text.trimmed() : QString();
    }
    // Waits for the report that starts with `title`, in the banner or an alert.
    bool reported(const QString &title)
    {
        // Both places are searched because a full success goes to the banner and a partial one to
        // an alert. Only the start is compared, since the counts follow the title. A report left
        // from an earlier run would match at once, so a test that runs a command twice clears the
        // old ones first.
        return Wait::until([&] {
            return banner().startsWith(title)
                   || std::any_of(alerts.cbegin(), alerts.cend(), [&](const Alert &a) { return a.message.startsWith(title); });
        });
    }
    std::optional<Alert> lastAlert() const { return alerts.isEmpty() ? std::nullopt : std::optional(alerts.last()); }

    // Declared before the controller, so it is destroyed after it: the folder outlasts everything
    // that has its files open.
    QTemporaryDir root;
    MainController controller;
    QList<Alert> alerts;
    int beeps = 0;
};

// One command with the steps that take it from the menu to its report. `title` is the text that
// report starts with, in the banner and in the alert alike.
struct FormCase
{
    const char *name;
    std::function<void(MetadataToolsTest &)> run;
    const char *title;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `FormCase`. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FormCase &row, std::ostream *out)
{
    *out << row.name;
}

class ReportFormA : public MetadataToolsTest, public testing::WithParamInterface<FormCase>
{
};

// The first two commands go through a prompt and need a button pressed. The XMP update runs
// straight away, and the deletion asks through the alert runner, whose 0 lets it proceed.
const FormCase formCases[] = {
    {"AdjustCaptureTimes", [](MetadataToolsTest &t) {
         MetadataToolCommands(t.controller.commandNeighbours()).adjustTimes();
         // The prompt has more than one spin box, so the right one is found by its accessible
         // name. The others keep the values the prompt opened with.
         for (QSpinBox *box : t.sheet()->findChildren<QSpinBox *>())
             if (box->accessibleName() == QStringLiteral("Hours"))
                 box->setValue(1);
         t.press(QStringLiteral("Adjust"));
     }, "Capture times adjusted"},
    {"ChangeResolution", [](MetadataToolsTest &t) {
         MetadataToolCommands(t.controller.commandNeighbours()).changeResolution();
         t.press(QStringLiteral("OK"));
     }, "Resolution set"},
    {"UpdateXMP", [](MetadataToolsTest &t) { MetadataToolCommands(t.controller.commandNeighbours()).updateXMP(); }, "Metadata rewritten"},
    {"DeleteMetadata", [](MetadataToolsTest &t) { MetadataToolCommands(t.controller.commandNeighbours()).deleteMetadata(); },
     "Metadata deleted"},
};

} // namespace

// Every photo done: the green banner counts them; one failed: the alert counts what was
// done and lists the failure, and the other photo is still done.
TEST_P(ReportFormA, BannerWhenAllAreDoneAlertWithTheFailures)
{
    jpeg(QStringLiteral("A.jpg"));
    jpeg(QStringLiteral("B.jpg"), {.dateTimeOriginal = QStringLiteral("2024:06:15 15:00:00")});
    broken(QStringLiteral("BAD.jpg"));
    openSheet(3);
    const QString title = QString::fromLatin1(GetParam().title);

    choose({"A.jpg", "B.jpg"});
    GetParam().run(*this);
    ASSERT_TRUE(reported(title));
    EXPECT_EQ(banner(), title + QStringLiteral(": 2 photos"));
    // Only alerts with the report's title count here: the deletion's own question is an alert too
    // and is already in the list.
    EXPECT_FALSE(lastAlert() && lastAlert()->message.startsWith(title));

    choose({"B.jpg", "BAD.jpg"});
    // The first run's banner starts with the same title and would satisfy `reported` before the
    // second run had finished.
    alerts.clear();
    controller.windowMessages().hideBanner();
    GetParam().run(*this);
    ASSERT_TRUE(reported(title));
    ASSERT_TRUE(lastAlert());
    // B.jpg succeeds and BAD.jpg fails, which gives "1 of 2 done". The last alert is the one to
    // read, because the deletion's question comes before its report.
    EXPECT_EQ(lastAlert()->message, title + QStringLiteral(": 1 of 2 done"));
    EXPECT_TRUE(lastAlert()->informative.startsWith(QStringLiteral("BAD.jpg: "))) << lastAlert()->informative.toStdString();
    // Failures are listed one to a line, so no line break means that BAD.jpg is the only one
    // listed.
    EXPECT_EQ(lastAlert()->informative.count(u'\n'), 0);
}

// The name function ends each test's name with the case's name instead of an index. GoogleTest
// requires these to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Commands, ReportFormA, testing::ValuesIn(formCases),
                         [](const auto &info) { return std::string(info.param.name); });

// With nothing chosen every command beeps and names what it would have done.
TEST_F(MetadataToolsTest, NothingChosenBeepsAndSaysWhatToSelect)
{
    jpeg(QStringLiteral("A.jpg"));
    openSheet(1);
    controller.sheetTargets().selectCells({});
    // Pointers to members let one loop run all the commands that take no argument. The second
    // entry is the verb expected in the banner, which isn't always the method's own word:
    // `deleteMetadata` says "clear".
    const std::pair<void (MetadataToolCommands::*)(), const char *> commands[] = {
        {&MetadataToolCommands::adjustTimes, "adjust"},       {&MetadataToolCommands::changeResolution, "change"},
        {&MetadataToolCommands::updateXMP, "update"},         {&MetadataToolCommands::deleteMetadata, "clear"},
        {&MetadataToolCommands::removeCrops, "uncrop"},
    };
    for (const auto &[command, verb] : commands) {
        // `beeps` keeps growing through the loop, so each command is measured against the count
        // just before it and must add exactly one.
        const int before = beeps;
        (MetadataToolCommands(controller.commandNeighbours()).*command)();
        EXPECT_EQ(beeps, before + 1) << verb;
        EXPECT_EQ(banner(), QStringLiteral("Select the photos to %1 first.").arg(QLatin1String(verb)));
    }
    // `remap` takes a direction, so it doesn't fit the table's pointer type and is called by
    // itself.
    MetadataToolCommands(controller.commandNeighbours()).remap(true);
    EXPECT_EQ(banner(), QStringLiteral("Select the photos to remap first."));
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

// Photos with no capture time fail one by one, and the prompt measured from the moment it
// opened.
TEST_F(MetadataToolsTest, PhotosWithoutCaptureTimeAllFail)
{
    jpeg(QStringLiteral("A.jpg"), {.exif = false});
    jpeg(QStringLiteral("B.jpg"), {.exif = false});
    openSheet(2);
    // Kept to show at the end that a failed adjustment leaves the file's bytes as they were.
    const QByteArray before = TestFiles::contents(root.filePath(QStringLiteral("A.jpg")));
    choose({"A.jpg", "B.jpg"});
    const QDateTime opened = QDateTime::currentDateTime();
    MetadataToolCommands(controller.commandNeighbours()).adjustTimes();
    auto *prompt = sheet()->findChild<AdjustTimesView *>();
    ASSERT_TRUE(prompt);
    // With no capture time to start from, the prompt falls back to the current time. Two seconds
    // of slack cover the time between taking `opened` and building the prompt.
    EXPECT_LE(std::abs(opened.secsTo(prompt->edited().first)), 2);
    sheet()->findChild<SegmentedControl *>()->segment(1)->click();
    // Moving the second time one day past the first should give a shift of about 86400 seconds,
    // which is compared with a tolerance of a minute.
    sheet()->findChild<QDateTimeEdit *>()->setDateTime(prompt->edited().first.addDays(1));
    EXPECT_NEAR(prompt->shift(), 86400, 60);
    press(QStringLiteral("Adjust"));
    ASSERT_TRUE(reported(QStringLiteral("Capture times adjusted")));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message, QStringLiteral("Capture times adjusted: 0 of 2 done"));
    EXPECT_EQ(lastAlert()->informative.split(u'\n'),
              (QStringList{"A.jpg: couldn't read the picture", "B.jpg: couldn't read the picture"}));
    EXPECT_EQ(TestFiles::contents(root.filePath(QStringLiteral("A.jpg"))), before);
}

// Days move the wall clock by whole days, across a change of daylight saving time and
// across ten years; the hundredths stay.
TEST_F(MetadataToolsTest, DaysMoveTheWallClockAcrossDaylightSavingAndYears)
{
    // London is an hour ahead in July compared with January. Going back 180 days from 15 January
    // 2024 lands on 19 July 2023; counted as elapsed seconds the clock would read 11:00, while
    // whole calendar days keep it at 10:00. The second shift starts from that July date: ten years
    // hold three leap days, so 3650 days end on 16 July 2033, not the 19th.
    const ScopedTimeZone london("Europe/London");
    jpeg(QStringLiteral("A.jpg"), {.dateTimeOriginal = QStringLiteral("2024:01:15 10:00:00"), .subSecTimeOriginal = "42"});
    openSheet(1);
    const std::pair<int, const char *> shifts[] = {{-180, "2023:07:19 10:00:00"}, {3650, "2033:07:16 10:00:00"}};
    for (const auto &[days, shifted] : shifts) {
        const char *const expected = shifted; // a plain name, since lambdas below capture it
        choose({"A.jpg"});
        // The second round expects the same title, so the first round's banner must be gone before
        // `reported` looks for it.
        controller.windowMessages().hideBanner();
        controller.library()->waitForWrites();
        ASSERT_TRUE(Wait::until([&] { return controller.library()->infos().value(0).has_value(); }));
        MetadataToolCommands(controller.commandNeighbours()).adjustTimes();
        for (QSpinBox *box : sheet()->findChildren<QSpinBox *>())
            if (box->accessibleName() == QStringLiteral("Days"))
                box->setValue(days);
        press(QStringLiteral("Adjust"));
        ASSERT_TRUE(reported(QStringLiteral("Capture times adjusted")));
        // Read back from the file by an outside tool, so the check doesn't depend on the library's
        // own reading of what it wrote.
        EXPECT_EQ(OutsideChecks::exiftool(root.filePath(QStringLiteral("A.jpg")), QStringLiteral("EXIF:DateTimeOriginal")),
                  QLatin1String(expected));
        EXPECT_EQ(OutsideChecks::exiftool(root.filePath(QStringLiteral("A.jpg")), QStringLiteral("EXIF:SubSecTimeOriginal")),
                  QStringLiteral("42"));
        // The next shift starts from the time just written.
        ASSERT_TRUE(Wait::until([&] {
            // Both optionals are tested before use, as the info can be absent while the file is
            // read again. The comparison is in local time, which is London's for this test.
            const std::optional<PhotoInfo> info = controller.library()->infos().value(0);
            return info && info->captureDate
                   && info->captureDate->toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) == QLatin1String(expected);
        }));
    }
}

namespace {

struct RemapCase
{
    const char *name;
    bool toRating;
    // Rows picked the other way round before switching back: {row, value}.
    QList<std::pair<int, int>> otherWay;
    // Entry i is the target for source i + 1, and 0 leaves the photo alone. With {1, 2, 3, 4, 5,
    // 0, 0, 0} class 3 gives three stars, while class 6 finds a 0 and keeps the old rating.
    QList<int> map; // what the prompt then hands back
    // Each photo's rating and colour class before and after, by name: {rating, class}.
    QList<std::tuple<const char *, std::pair<int, int>, std::pair<int, int>>> photos;
};

void PrintTo(const RemapCase &row, std::ostream *out)
{
    *out << row.name;
}

class Remap : public MetadataToolsTest, public testing::WithParamInterface<RemapCase>
{
};

// In StarsToClasses, A.jpg has two stars, so entry 1 gives class 2 in place of 0. B.jpg has no
// stars, hence no source, and keeps class 4. C.jpg goes from class 1 to 5. The source value itself
// doesn't change in any row.
const RemapCase remapCases[] = {
    {"ClassesToStars", true, {}, {1, 2, 3, 4, 5, 0, 0, 0},
     {{"A.jpg", {0, 3}, {3, 3}}, {"B.jpg", {1, 6}, {1, 6}}, {"C.jpg", {2, 0}, {2, 0}}}},
    {"StarsToClasses", false, {}, {1, 2, 3, 4, 5, 0, 0, 0},
     {{"A.jpg", {2, 0}, {2, 2}}, {"B.jpg", {0, 4}, {0, 4}}, {"C.jpg", {5, 1}, {5, 5}}}},
    // "3 stars → Brown" picked, then the way switched: class 3 to seven stars is skipped.
    {"EntryTheDirectionDoesNotOfferIsSkipped", true, {{2, 7}}, {1, 2, 7, 4, 5, 0, 0, 0},
     {{"A.jpg", {4, 3}, {4, 3}}, {"B.jpg", {0, 1}, {1, 1}}, {"C.jpg", {0, 0}, {0, 0}}}},
};

} // namespace

TEST_P(Remap, EachPhotoGetsItsSourcesTarget)
{
    const ColorClasses classes = ColorClasses::current();
    // The file stores a colour class as a label holding its name, so the number is translated
    // through the current set of classes. `value_or` covers a class that has no name.
    for (const auto &[name, before, after] : GetParam().photos)
        jpeg(QString::fromLatin1(name),
             {.xmp = Fixtures::xmpPacket({.rating = before.first, .label = classes.name(before.second).value_or(QString())})});
    openSheet(3);
    controller.sheetTargets().selectAll();
    MetadataToolCommands(controller.commandNeighbours()).remap(GetParam().toRating);
    auto *prompt = sheet()->findChild<RemapView *>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->toRating(), GetParam().toRating) << "the prompt opens on the item's direction";
    if (!GetParam().otherWay.isEmpty()) {
        SegmentedControl *way = sheet()->findChild<SegmentedControl *>();
        // Segment 0 is the direction to ratings and segment 1 the one to classes, so this clicks
        // whichever the prompt did not open on.
        way->segment(GetParam().toRating ? 1 : 0)->click();
        for (const auto &[row, value] : GetParam().otherWay)
            emit prompt->choices()[row]->activated(prompt->choices()[row]->findData(value));
        way->segment(GetParam().toRating ? 0 : 1)->click();
    }
    // Checked before the button is pressed, so a wrong map stops the test before any photo
    // changes. In the third case it also shows that a choice made in one direction is kept after
    // switching back.
    ASSERT_EQ(prompt->map(), GetParam().map);
    press(QStringLiteral("Remap"));
    controller.library()->waitForWrites();
    for (const auto &[name, before, after] : GetParam().photos) {
        // Looked up by name, since the library's order need not be the order of the table.
        const Photo &photo = controller.library()->photos().at(position(QString::fromLatin1(name)));
        // Rating and class are compared together, so a change to the one that should have stayed
        // is caught too.
        EXPECT_EQ(std::pair(int(photo.rating()), int(photo.colorClass())), after) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, Remap, testing::ValuesIn(remapCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MetadataToolsTest, RemoveCropsSaysSoAtOnce)
{
    jpeg(QStringLiteral("A.jpg"));
    openSheet(1);
    controller.library()->setCrop({0}, Crop{0.1, 0.1, 0.9, 0.9, 0});
    // The crop's own write has to be finished first, so that the removal starts from a settled
    // file.
    controller.library()->waitForWrites();
    choose({"A.jpg"});
    MetadataToolCommands(controller.commandNeighbours()).removeCrops();
    // Read without a wait: the banner, and the missing crop below, must be there as soon as the
    // command returns.
    EXPECT_EQ(banner(), QStringLiteral("Crops removed from 1 photo"));
    EXPECT_FALSE(controller.library()->photos().at(0).crop());
}

// Cancelled, the prompt and the question run nothing.
TEST_F(MetadataToolsTest, CancelledRunsNothing)
{
    const QString file = jpeg(QStringLiteral("A.jpg"), {.xmp = Fixtures::xmpPacket({.title = QStringLiteral("Toast")})});
    openSheet(1);
    const QByteArray before = TestFiles::contents(file);
    choose({"A.jpg"});
    MetadataToolCommands(controller.commandNeighbours()).changeResolution();
    press(QStringLiteral("Cancel"));
    // Replaces the fixture's runner for the rest of this test: the answer 1 declines the deletion,
    // where 0 would let it run.
    controller.windowMessages().setAlertRunner([this](const Alert &alert) {
        alerts.append(alert);
        return 1;
    });
    MetadataToolCommands(controller.commandNeighbours()).deleteMetadata();
    // Exactly one alert, so the cancelled resolution prompt has raised none.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Delete the IPTC metadata of 1 photo?"));
    // Gives a write or report started by mistake the chance to land before the file and the banner
    // are checked.
    controller.library()->waitForWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(TestFiles::contents(file), before);
    EXPECT_EQ(banner(), QString());
}
