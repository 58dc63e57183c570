/*
 * Drives the copy sheet as a user would, finding its controls by name, clicking them and looking
 * at what the sheet then does. The fixture opens a real sheet over a shown parent window and
 * replaces its two ways out: the folder chooser returns `answer` and logs its message in `asked`,
 * and the run callback only counts its calls and keeps the picked folder. No files are copied. The
 * stored copy settings are cleared around each test, because confirming writes them.
 */
#include "Korvelo/ExportWindow/CopyView.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

struct RunSeen
{
    int calls = 0;
    std::optional<QString> picked;
};

class CopySheet : public testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        parent.show();
    }
    void TearDown() override { clear(); }

    static void clear()
    {
        for (const char *key : {"copyPairing", "copyWAV", "copyApplyTemplate", "copyRenameOn", "copyRename",
                                "copyDestination", "copySubfolder", "copyFolder", "copyFolderSub", "copyOpenAfter"})
            Defaults::standard().remove(QString::fromLatin1(key));
    }

    // Opens the sheet and returns its view. `view` is set inside the builder passed to
    // Sheet::present, so this counts on the builder having run by the time present returns. The
    // photos' paths are made up; the tests need only their number.
    CopyView *open(int photoCount)
    {
        QList<Photo> photos;
        for (int i = 0; i < photoCount; ++i)
            photos.append(Photo(QStringLiteral("/shoot/IMG_%1.CR2").arg(i)));
        auto model = std::make_shared<CopyModel>(
            photos, [photos](int i) { return Variables::Context(photos.at(i).url(), PhotoInfo()); });
        sheet = Sheet::present(&parent, QStringLiteral("Copy/Move Photos"), QSize(580, 500), false,
                               [&, model](Sheet::Close close) {
                                   view = new CopyView(model, std::move(close),
                                                       [this](std::shared_ptr<CopyModel>, const std::optional<QString> &picked) {
                                                           ++run.calls;
                                                           run.picked = picked;
                                                       });
                                   // Stands in for the folder dialog, which would block the test.
                                   // It reads `answer` at the moment of the call, so a test can
                                   // cancel first and choose a folder later with the same sheet.
                                   view->chooseFolder = [this](const QString &message) {
                                       asked.append(message);
                                       return answer;
                                   };
                                   return view;
                               });
        return view;
    }

    template<typename Widget>
    Widget *control(const QString &name) const
    {
        return named<Widget>(view, name);
    }

    // The button's name follows the move checkbox, so it is looked up afresh on each call under
    // both names.
    QPushButton *confirmButton() const
    {
        QPushButton *found = control<QPushButton>(QStringLiteral("Copy"));
        return found ? found : control<QPushButton>(QStringLiteral("Move"));
    }

    QWidget parent;
    // A QPointer turns null when the dialog is deleted, so `sheet && sheet->isVisible()` is false
    // whether closing hides the sheet or destroys it. `view` is a plain pointer and must not be
    // used after that.
    QPointer<QDialog> sheet;
    CopyView *view = nullptr;
    RunSeen run;
    QStringList asked;
    // Empty means the user cancels the chooser, which is how each test begins.
    std::optional<QString> answer;
};

TEST_F(CopySheet, OpensWithTheDefaultsAndEveryControlIsNamed)
{
    open(3);
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("Always pick destination"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("Copy WAV files"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Move photos (delete originals)"))->isChecked());
    EXPECT_EQ(control<QLabel>(QStringLiteral("Destination folder"))->text(), QStringLiteral("(none)"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("Photos to copy"))->text(), QStringLiteral("3 photos"));
    for (QWidget *widget : view->findChildren<QWidget *>()) {
        // Only what the keyboard can reach needs a name here; labels, hidden widgets and those
        // that take no focus are passed over.
        if (!widget->focusPolicy() || !widget->isVisibleTo(view) || qobject_cast<QLabel *>(widget))
            continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::NoRole);
    }
}

TEST_F(CopySheet, TheDefaultButtonSaysMoveWhileMoving)
{
    open(2);
    QCheckBox *move = control<QCheckBox>(QStringLiteral("Move photos (delete originals)"));
    move->click();
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Move"));
    move->click();
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Copy"));
}

TEST_F(CopySheet, ThisFolderCannotBeConfirmedUntilAFolderIsChosen)
{
    open(2);
    control<QRadioButton>(QStringLiteral("This folder:"))->click();
    EXPECT_FALSE(confirmButton()->isEnabled());

    control<QPushButton>(QStringLiteral("Choose"))->click(); // cancelled
    EXPECT_FALSE(confirmButton()->isEnabled());

    // Moves the choice away first, so that the check below proves choosing a folder selects "This
    // folder:" by itself.
    control<QRadioButton>(QStringLiteral("Original folder"))->click();
    answer = QStringLiteral("/delivery");
    control<QPushButton>(QStringLiteral("Choose"))->click();
    EXPECT_EQ(asked.last(), QStringLiteral("Choose the destination folder"));
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("This folder:"))->isChecked());
    EXPECT_TRUE(confirmButton()->isEnabled());
    confirmButton()->click();
    EXPECT_EQ(run.calls, 1);
    // The folder was settled before confirming, so nothing is handed over as picked.
    EXPECT_EQ(run.picked, std::nullopt);
    EXPECT_FALSE(sheet && sheet->isVisible());
}

// A screen reader checks a destination without a click: the sheet takes it all the same.
TEST_F(CopySheet, ADestinationCheckedByAScreenReaderIsTheDestination)
{
    open(2);
    screenReaderToggles(control<QRadioButton>(QStringLiteral("This folder:")));
    EXPECT_FALSE(confirmButton()->isEnabled()) << "no folder chosen yet";
    screenReaderToggles(control<QRadioButton>(QStringLiteral("Original folder")));
    // Stops here if the button is disabled, since click() would then do nothing and the checks
    // below would mislead.
    ASSERT_TRUE(confirmButton()->isEnabled());
    confirmButton()->click();
    EXPECT_TRUE(asked.isEmpty()) << "the photos' own folders need no question";
    EXPECT_EQ(run.calls, 1);
}

// Confirming stores the choices before it asks for a folder, so they outlast a cancelled pick. The
// second confirm asks again, gets /picked and only then runs and closes.
TEST_F(CopySheet, CancellingThePickKeepsTheSheetOpenWithTheChoicesStored)
{
    open(1);
    control<QCheckBox>(QStringLiteral("Copy WAV files"))->click();
    confirmButton()->click();
    EXPECT_EQ(asked, QStringList{"Copy 1 photo to"});
    EXPECT_EQ(run.calls, 0);
    EXPECT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("copyWAV")), false);

    answer = QStringLiteral("/picked");
    confirmButton()->click();
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.picked, QStringLiteral("/picked"));
    EXPECT_FALSE(sheet && sheet->isVisible());
}

TEST_F(CopySheet, CancelStoresNothing)
{
    open(2);
    control<QCheckBox>(QStringLiteral("Copy WAV files"))->click();
    control<QPushButton>(QStringLiteral("Cancel"))->click();
    // Looks for the key itself rather than its value: SetUp removed it, so finding it would mean
    // that Cancel had saved.
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("copyWAV")));
    EXPECT_EQ(run.calls, 0);
    EXPECT_FALSE(sheet && sheet->isVisible());
}

} // namespace
