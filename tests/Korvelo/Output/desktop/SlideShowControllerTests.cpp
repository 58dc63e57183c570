#include "Korvelo/Output/SlideShowController.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A show of five photos whose pictures are made in memory; ids 10 to 14. The photo whose
// file is named "broken" cannot be rendered.
class SlideShowControllerTest : public testing::Test
{
protected:
    std::unique_ptr<SlideShowController> start(SlideShowSettings settings, QList<int> ids = {10, 11, 12, 13, 14})
    {
        auto show = std::make_unique<SlideShowController>(
            ids, settings, [](int id) { return Photo(id == 12 ? "/none/broken.jpg" : QStringLiteral("/none/%1.jpg").arg(id)); },
            [](int id) { return Variables::Context(QStringLiteral("/none/photo%1.jpg").arg(id), PhotoInfo()); });
        show->setRender([](const Photo &photo) {
            if (photo.url().contains("broken"))
                return QImage();
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            return picture;
        });
        show->onTag = [this](int id) { tagged << id; };
        show->onRate = [this](int id, int stars) { rated << qMakePair(id, stars); };
        show->onEnd = [this] { ++ended; };
        show->begin();
        return show;
    }

    static SlideShowSettings manual()
    {
        SlideShowSettings settings;
        settings.waitForSpace = true;
        settings.loop = false;
        settings.text = "{filename}";
        return settings;
    }

    QList<int> tagged;
    QList<QPair<int, int>> rated;
    int ended = 0;
};

TEST_F(SlideShowControllerTest, KeysAndClicksStepThroughTheShow)
{
    const std::unique_ptr<SlideShowController> show = start(manual());
    EXPECT_EQ(show->current(), 10);
    EXPECT_EQ(show->line(), "photo10.jpg");
    QTest::keyClick(show.get(), Qt::Key_Left);
    EXPECT_EQ(show->current(), 10) << "the first photo stays without a loop";
    QTest::keyClick(show.get(), Qt::Key_Space);
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_EQ(show->current(), 12);
    EXPECT_EQ(show->line(), "photo12.jpg") << "a photo that cannot be rendered keeps its line";
    QTest::mouseClick(show.get(), Qt::LeftButton);
    QTest::keyClick(show.get(), Qt::Key_Down);
    EXPECT_EQ(show->current(), 14);
    QTest::keyClick(show.get(), Qt::Key_Backspace);
    QTest::keyClick(show.get(), Qt::Key_Up);
    EXPECT_EQ(show->current(), 12);
    EXPECT_FALSE(show->advance().isActive()) << "waiting for the space bar runs no timer";
    EXPECT_EQ(ended, 0);
}

TEST_F(SlideShowControllerTest, TagRateAndDropActOnThePhotoShown)
{
    const std::unique_ptr<SlideShowController> show = start(manual());
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_T);
    QTest::keyClick(show.get(), Qt::Key_T, Qt::ShiftModifier);
    QTest::keyClick(show.get(), '+');
    QTest::keyClick(show.get(), Qt::Key_3);
    QTest::keyClick(show.get(), Qt::Key_7);
    EXPECT_EQ(tagged, QList<int>({11, 11, 11}));
    EXPECT_EQ(rated, (QList<QPair<int, int>>{{11, 3}}));
    QTest::keyClick(show.get(), Qt::Key_D);
    EXPECT_EQ(show->order(), QList<int>({10, 12, 13, 14}));
    EXPECT_EQ(show->current(), 12);
}

TEST_F(SlideShowControllerTest, DroppingEveryPhotoOrEscapeEndsTheShow)
{
    std::unique_ptr<SlideShowController> show = start(manual(), {10, 11});
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_D);
    EXPECT_EQ(show->current(), 10) << "dropping the last position shows the new last photo";
    QTest::keyClick(show.get(), Qt::Key_D);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(show->isVisible());

    show = start(manual());
    QTest::keyClick(show.get(), Qt::Key_Escape);
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(show->isVisible());
}

TEST_F(SlideShowControllerTest, StepsPastTheEndLoopOrEnd)
{
    SlideShowSettings looping = manual();
    looping.loop = true;
    std::unique_ptr<SlideShowController> show = start(looping, {10, 11});
    QTest::keyClick(show.get(), Qt::Key_Left);
    EXPECT_EQ(show->current(), 11);
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_EQ(show->current(), 10);
    EXPECT_EQ(ended, 0);

    show = start(manual(), {10, 11});
    QTest::mouseClick(show.get(), Qt::LeftButton);
    QTest::mouseClick(show.get(), Qt::LeftButton);
    EXPECT_EQ(ended, 1) << "a click on the last photo ends a show without a loop";
}

TEST_F(SlideShowControllerTest, CapsLockPausesTheTimerAndResumingStartsAFullInterval)
{
    SlideShowSettings timed;
    timed.seconds = 6;
    const std::unique_ptr<SlideShowController> show = start(timed);
    EXPECT_TRUE(show->advance().isActive());
    EXPECT_EQ(show->advance().interval(), 6000);
    QTest::keyClick(show.get(), Qt::Key_CapsLock);
    EXPECT_TRUE(show->paused());
    EXPECT_FALSE(show->advance().isActive());
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_EQ(show->current(), 11);
    EXPECT_FALSE(show->advance().isActive()) << "a step while paused starts no timer";
    QTest::keyClick(show.get(), Qt::Key_CapsLock);
    EXPECT_FALSE(show->paused());
    EXPECT_TRUE(show->advance().isActive()) << "stopped while paused, so started afresh";
    EXPECT_EQ(show->advance().interval(), 6000);
}

TEST_F(SlideShowControllerTest, OnlyThePicturesAroundTheCurrentOneAreKept)
{
    const std::unique_ptr<SlideShowController> show = start(manual());
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_Right);
    for (int id : show->cached())
        EXPECT_TRUE(QList<int>({12, 13, 14, 10}).contains(id)) << id;
    EXPECT_TRUE(show->cached().contains(13));
}

} // namespace
