/*
 * Works the Space Saver view in a real sheet, from the choice of limit and folder through a run to
 * the summary. The fixture shares one model with the view, so a test clicks or types in the
 * widgets and then reads the effect from the model. Nothing in model, sheet or view can be used
 * before open has run. Estimates and results arrive some time after they are asked for, so the
 * tests wait for each before checking what depends on it.
 */
#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/SpaceSaver/SSCard.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/SpaceSaverJpegs.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Space Saver sheet on two JPEGs `width` wide, on stored choices of its own.
class SpaceSaverWindow : public testing::Test
{
protected:
    // Choices stored by an earlier run would otherwise give the new model another limit or saved
    // total to start from.
    void SetUp() override
    {
        for (const QString &key : {SpaceSaverModel::maxKey, SpaceSaverModel::tooBigKey, SpaceSaverModel::savedTotalKey})
            Defaults::standard().remove(key);
        parent.show();
    }
    void TearDown() override { Defaults::standard().remove(SpaceSaverModel::savedTotalKey); }

    // The width sets how large the files are: 480 for a quick run, 1600 for photos that exceed a
    // small limit.
    void open(int width)
    {
        const QStringList photos{SpaceSaverJpegs::writePhoto(folder.filePath("Shoot/a.jpg"), SpaceSaverJpegs::Layout::s420, width),
                                 SpaceSaverJpegs::writePhoto(folder.filePath("Shoot/b.jpg"), SpaceSaverJpegs::Layout::s420, width)};
        // The 3 is the number of other files, which the view reports as "3 other files left
        // alone". The model is made first because the callback below hands it to the view.
        model = std::make_shared<SpaceSaverModel>(photos, 3, folder.filePath("Shoot"));
        sheet = Sheet::present(&parent, QStringLiteral("Space Saver"), QSize(600, 560), false, [this](Sheet::Close close) {
            // The count goes up before close() runs, so the callback touches nothing of its own
            // once the sheet starts to go.
            view = new SpaceSaverView(
                model, [this, close] { ++closed; close(); }, [this] { ++changed; }, QStringLiteral("Done"));
            // Answers in place of a folder dialog, which would wait for a user. The fixture does
            // not create Out beforehand.
            view->chooseFolder = [this](QWidget *, const QString &) { return std::optional<QString>(folder.filePath("Out")); };
            return view;
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    }

    QTemporaryDir folder;
    QWidget parent;
    std::shared_ptr<SpaceSaverModel> model;
    // Guarded pointers turn null when the sheet or view is deleted, rather than dangling after a
    // close.
    QPointer<QDialog> sheet;
    QPointer<SpaceSaverView> view;
    int closed = 0;
    int changed = 0;
};

} // namespace

TEST_F(SpaceSaverWindow, ChoosesRunsAndSumsUp)
{
    open(480);

    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Photos in the batch"))->text().startsWith(QStringLiteral("2 JPEGs · ")));
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Photos in the batch"))->text().endsWith(QStringLiteral(" · 3 other files left alone")));
    // Waiting here first means the disabled Save below is due to the missing folder and not to
    // estimates still being worked out.
    QTRY_VERIFY_WITH_TIMEOUT(model->estimates().has_value(), 30000);
    QPushButton *save = nullptr;
    // Save is found by the start of its accessible name, so whatever follows that word does not
    // matter.
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName().startsWith(QStringLiteral("Save")))
            save = button;
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "copies need a folder first";
    // The estimate follows the drawn arrow, which shows with it.
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Size after saving"))->text().endsWith(QStringLiteral(" MB")));
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Becomes"))->isVisible());

    // A limit that isn't a number keeps Save disabled; the field chooses the limit.
    named<SSCard>(view, QStringLiteral("Max size"))->click();
    EXPECT_EQ(model->size, SpaceSaverModel::Size::max);
    QLineEdit *limit = named<QLineEdit>(view, QStringLiteral("Megabytes per photo"));
    // With the old text selected, typing replaces it instead of adding to it.
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("abc"));
    EXPECT_EQ(model->maxBytes(), std::nullopt);
    // Back to Auto, since the unreadable limit would keep Save disabled even with a folder chosen.
    named<SSCard>(view, QStringLiteral("Auto"))->click();

    named<QPushButton>(view, QStringLiteral("Choose folder"))->click();
    EXPECT_EQ(model->destination, folder.filePath("Out"));
    ASSERT_TRUE(save->isEnabled());
    save->click();
    QTRY_VERIFY_WITH_TIMEOUT(model->results().has_value(), 60000);
    // The summary may be built a moment after the results are set, so its button gets a wait of
    // its own.
    QTRY_VERIFY(named<QPushButton>(view, QStringLiteral("Show in File Manager")) != nullptr);
    bool savedHeadline = false;
    // The amount saved varies, so only the ending is compared, and a hidden label does not count.
    for (QLabel *label : view->findChildren<QLabel *>())
        savedHeadline |= label->text().endsWith(QStringLiteral(" saved")) && label->isVisible();
    EXPECT_TRUE(savedHeadline);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Out/a.jpg")));
    EXPECT_EQ(changed, 0) << "copies change no original";
    named<QPushButton>(view, QStringLiteral("Done"))->click();
    EXPECT_EQ(closed, 1);
}

// A screen reader checks what becomes of photos over the limit without a click: the batch
// takes it all the same.
TEST_F(SpaceSaverWindow, ATooBigChoiceCheckedByAScreenReaderIsTheBatchsChoice)
{
    open(1600);
    named<SSCard>(view, QStringLiteral("Max size"))->click();
    QLineEdit *limit = named<QLineEdit>(view, QStringLiteral("Megabytes per photo"));
    limit->selectAll();
    // Low enough that the 1600 pixel photos are over the limit, which is what brings the choices
    // on screen.
    QTest::keyClicks(limit, QStringLiteral("0.06"));
    const QList<QRadioButton *> choices = view->findChildren<QRadioButton *>();
    const QList<SpaceSaver::TooBig> all = SpaceSaver::allTooBig();
    // Buttons and values are matched by index below, so the counts must agree before either list
    // is read.
    ASSERT_EQ(choices.size(), all.size());
    // The photos over the limit, once estimated, ask what becomes of them.
    QTRY_VERIFY_WITH_TIMEOUT(choices.first()->isVisible(), 30000);
    // Going from last to first means the first choice is toggled only after another was set, so
    // its own effect on the model is seen.
    for (qsizetype index = all.size() - 1; index >= 0; --index) {
        screenReaderToggles(choices.at(index));
        EXPECT_EQ(model->tooBig, all.at(index)) << SpaceSaver::text(all.at(index)).toStdString();
    }
}
