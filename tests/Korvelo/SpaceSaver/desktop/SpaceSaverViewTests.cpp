#include "Korvelo/SpaceSaver/SpaceSaverView.h"

#include "Korvelo/Common/Sheet.h"
#include "Korvelo/SpaceSaver/SSCard.h"
#include "Platform/Defaults.h"
#include "tests/support/Named.h"
#include "tests/support/SpaceSaverJpegs.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString jpeg(const QString &path)
{
    return SpaceSaverJpegs::writePhoto(path, SpaceSaverJpegs::Layout::s420, 480);
}

} // namespace

TEST(SpaceSaverWindow, ChoosesRunsAndSumsUp)
{
    for (const QString &key : {SpaceSaverModel::maxKey, SpaceSaverModel::tooBigKey, SpaceSaverModel::savedTotalKey})
        Defaults::standard().remove(key);
    QTemporaryDir folder;
    const QStringList photos{jpeg(folder.filePath("Shoot/a.jpg")), jpeg(folder.filePath("Shoot/b.jpg"))};
    auto model = std::make_shared<SpaceSaverModel>(photos, 3, folder.filePath("Shoot"));
    QWidget parent;
    parent.show();
    int closed = 0, changed = 0;
    QPointer<SpaceSaverView> view;
    QPointer<QDialog> sheet = Sheet::present(&parent, QStringLiteral("Space Saver"), QSize(600, 560), false, [&](Sheet::Close close) {
        view = new SpaceSaverView(
            model, [&closed, close] { ++closed; close(); }, [&changed] { ++changed; }, QStringLiteral("Done"));
        view->chooseFolder = [&](QWidget *, const QString &) { return std::optional<QString>(folder.filePath("Out")); };
        return view;
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));

    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Photos in the batch"))->text().startsWith(QStringLiteral("2 JPEGs · ")));
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Photos in the batch"))->text().endsWith(QStringLiteral(" · 3 other files left alone")));
    QTRY_VERIFY_WITH_TIMEOUT(model->estimates().has_value(), 30000);
    QPushButton *save = nullptr;
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->accessibleName().startsWith(QStringLiteral("Save")))
            save = button;
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "copies need a folder first";
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("Size after saving"))->text().startsWith(QStringLiteral("→ ")));

    // A limit that isn't a number keeps Save disabled; the field chooses the limit.
    named<SSCard>(view, QStringLiteral("Max size"))->click();
    EXPECT_EQ(model->size, SpaceSaverModel::Size::max);
    QLineEdit *limit = named<QLineEdit>(view, QStringLiteral("Megabytes per photo"));
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("abc"));
    EXPECT_EQ(model->maxBytes(), std::nullopt);
    named<SSCard>(view, QStringLiteral("Auto"))->click();

    named<QPushButton>(view, QStringLiteral("Choose folder"))->click();
    EXPECT_EQ(model->destination, folder.filePath("Out"));
    ASSERT_TRUE(save->isEnabled());
    save->click();
    QTRY_VERIFY_WITH_TIMEOUT(model->results().has_value(), 60000);
    QTRY_VERIFY(named<QPushButton>(view, QStringLiteral("Show in File Manager")) != nullptr);
    bool savedHeadline = false;
    for (QLabel *label : view->findChildren<QLabel *>())
        savedHeadline |= label->text().endsWith(QStringLiteral(" saved")) && label->isVisible();
    EXPECT_TRUE(savedHeadline);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Out/a.jpg")));
    EXPECT_EQ(changed, 0) << "copies change no original";
    named<QPushButton>(view, QStringLiteral("Done"))->click();
    EXPECT_EQ(closed, 1);
    Defaults::standard().remove(SpaceSaverModel::savedTotalKey);
}
