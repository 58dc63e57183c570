// Adjust Capture Dates and Times as a photographer meets it: chosen from the Tools menu of
// the real program's menu bar under a real X server, over JPEGs and a RAW, its prompt
// worked with the keyboard and the mouse.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Named.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/Wait.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the menu command against a whole AppDelegate over a temporary folder. A test writes its
// files first, then calls openAndChooseAll, choose and shiftByOneHour in that order, and waits for
// the banner or an alert, since the result arrives after the click returns. GoogleTest builds a
// new fixture for each test, so neither the folder nor the list of alerts carries over.
class AdjustTimesOnTheMainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        delegate.buildMenu();
        // Alerts are collected rather than put on screen, so none can hold up the test. Their text
        // lands in the list for the tests to compare, and the runner answers 0 to each.
        main().windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message);
            return 0;
        });
    }
    void TearDown() override
    {
        // The prompt is a child of the main window and may still exist if a test stopped early.
        // findChildren returns a list of its own, so deleting a dialog leaves the loop's list as
        // it was.
        for (QDialog *sheet : main().window()->findChildren<QDialog *>())
            delete sheet;
    }

    MainController &main() { return delegate.main(); }
    QString file(const QString &name) const { return root.filePath(name); }

    // Returns void because GoogleTest's ASSERT macros leave a function with a plain return.
    void openAndChooseAll()
    {
        main().window()->resize(1400, 900);
        main().window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main().window()));
        main().sheetTabs().open({root.path()}, false, false, false, false);
        // The count is fixed at four, so a test must put exactly four photos in the folder before
        // this call or the wait fails. The library is tested first, as it may not be set yet when
        // polling starts. Waiting for the facts matters because the capture times are among them.
        ASSERT_TRUE(Wait::until([&] {
            const std::shared_ptr<Library> &library = main().library();
            return library && library->visible().size() == 4 && library->isMetadataReady()
                   && std::all_of(library->infos().cbegin(), library->infos().cend(), [](const auto &info) { return info.has_value(); });
        }));
        main().sheetTargets().selectAll();
    }
    void choose(const QString &command) { chooseMenuCommand(delegate.menuBar(), command); }
    // One hour up with the keyboard, then "Adjust" clicked.
    void shiftByOneHour()
    {
        auto *sheet = main().window()->findChild<QDialog *>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_EQ(sheet->size(), QSize(560, 230));
        // Checks each control that can take the focus: it needs an accessible name and a real
        // role. A control added to the prompt without a name fails here, in both tests.
        for (QWidget *control : sheet->findChildren<QWidget *>()) {
            // A spin box's or date field's own text field is the box itself to a screen reader.
            if (control->focusPolicy() == Qt::NoFocus || qobject_cast<QAbstractSpinBox *>(control->parentWidget()))
                continue;
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
            EXPECT_NE(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::NoRole);
        }
        QSpinBox *hours = nullptr;
        // The prompt may hold several spin boxes, so the right one is found by its accessible name
        // and not by its position.
        for (QSpinBox *box : sheet->findChildren<QSpinBox *>())
            if (box->accessibleName() == QStringLiteral("Hours"))
                hours = box;
        ASSERT_TRUE(hours);
        hours->setFocus();
        // One step up from the starting 0 gives 1, and the text read back includes the box's unit,
        // hence "1 h".
        QTest::keyClick(hours, Qt::Key_Up);
        EXPECT_EQ(hours->text(), QStringLiteral("1 h"));
        QPushButton *adjust = withText<QPushButton>(*sheet, QStringLiteral("Adjust"));
        ASSERT_TRUE(adjust);
        QTest::mouseClick(adjust, Qt::LeftButton);
    }
    QString banner() { return main().windowMessages().banner().text.trimmed(); }

    // Declared before the delegate and so destroyed after it: the folder outlives the program that
    // has it open.
    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    QStringList alerts;
};

} // namespace

TEST_F(AdjustTimesOnTheMainWindow, JpegsGetItInTheirExifTheRawInItsSidecar)
{
    // The third time is the edge case: 23:59:59 plus one hour is 00:59:59 on the 16th, so the
    // shift has to carry into the date.
    const QString jpegTimes[] = {"2024:06:15 14:30:05", "2024:06:15 14:31:00", "2024:06:15 23:59:59"};
    QStringList jpegs;
    for (int i = 0; i < 3; ++i)
        jpegs.append(Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_%1.JPG").arg(i + 1),
                                         {.dateTimeOriginal = jpegTimes[i]}));
    const QString raw = ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), root.path(), QStringLiteral("IMG_4.CR2"));
    // Taken before the program opens the files, as the baseline for the comparison at the end.
    QList<QByteArray> scans;
    for (const QString &jpeg : jpegs)
        scans.append(OutsideChecks::jpegScan(jpeg));
    // The RAW is compared as a whole file, where a JPEG is compared by its scan alone, because the
    // JPEG's EXIF is meant to change.
    const QByteArray rawBytes = TestFiles::contents(raw);
    openAndChooseAll();

    choose(QStringLiteral("toolTimes"));
    shiftByOneHour();
    // Either outcome ends the wait, so a failure reported by an alert shows at once with its text
    // instead of running into the timeout.
    ASSERT_TRUE(Wait::until([&] { return banner().startsWith(QStringLiteral("Capture times")) || !alerts.isEmpty(); }))
        << banner().toStdString();
    EXPECT_EQ(banner(), QStringLiteral("Capture times adjusted: 4 photos")) << alerts.join(u'\n').toStdString();

    const QString shifted[] = {"2024:06:15 15:30:05", "2024:06:15 15:31:00", "2024:06:16 00:59:59"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OutsideChecks::exiftool(jpegs[i], QStringLiteral("EXIF:DateTimeOriginal")), shifted[i]);
        EXPECT_EQ(OutsideChecks::jpegScan(jpegs[i]), scans[i]) << "the picture is never re-encoded";
    }
    EXPECT_EQ(TestFiles::contents(raw), rawBytes) << "a RAW keeps its own EXIF";
    // The sidecar has the RAW's name with the extension XMP. The expected time is one hour past
    // the sample's own, which must therefore be 18:59:18; another sample file needs another value
    // here.
    EXPECT_EQ(OutsideChecks::exiftool(file(QStringLiteral("IMG_4.XMP")), QStringLiteral("XMP-exif:DateTimeOriginal")),
              QStringLiteral("2005:08:03 19:59:18.00"));
}

TEST_F(AdjustTimesOnTheMainWindow, WithNoKnownTimeNoneIsDone)
{
    // Without EXIF these JPEGs have no capture time to shift. With the RAW they make up the four
    // photos that openAndChooseAll waits for.
    for (int i = 1; i <= 3; ++i)
        Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_%1.JPG").arg(i), {.exif = false});
    Fixtures::writeRatedRaw(root.path(), QStringLiteral("IMG_4.CR2"), 0);
    openAndChooseAll();

    choose(QStringLiteral("toolTimes"));
    shiftByOneHour();
    // When nothing could be done the outcome comes as an alert, so the banner is not watched here.
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Capture times adjusted: 0 of 4 done")});
    // A photo whose time is unknown must not gain a sidecar as a side effect of the attempt.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("IMG_4.XMP"))));
}
