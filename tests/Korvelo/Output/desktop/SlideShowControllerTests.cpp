/*
 * Plays slide shows of made-up photos and checks stepping, tagging, rating, dropping, pausing and
 * the timer, then how pictures arrive from worker threads. Tests call start for shows whose
 * pictures are made at once, and startHeld for shows whose workers wait in HeldRenders until the
 * test lets an id through. A show is built, given its render function, and only then begun. The
 * current photo and its line change with the step itself, while the picture on screen follows once
 * its render is delivered, so tests wait for it with Wait::until.
 */
#include "Korvelo/Output/SlideShowController.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Renders for a show whose test decides when each picture is delivered: a render on a
// worker waits until its id is let through; one on the main thread is noted and returns at
// once. Each picture is a grey whose level is its id, so the test can tell what is shown.
class HeldRenders
{
public:
    QImage render(const Photo &photo)
    {
        const int id = QFileInfo(photo.url()).baseName().toInt();
        // Held to the end except during the wait, when the condition variable gives it up;
        // otherwise let could never get in to release a worker.
        std::unique_lock lock(m_lock);
        // The main thread also runs the test that calls let, so waiting here would block for good.
        // Noting the id lets a test check that this list stays empty.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_madeOnMainThread << id;
        } else {
            // Counted before the wait, so a render that is still held back is in the count too.
            ++m_renders[id];
            // The condition is tested before sleeping as well, so an id let through before its
            // render begins isn't held. Ids stay in the set, so a second render of the same id
            // passes too.
            m_changed.wait(lock, [&] { return m_letAll || m_let.contains(id); });
        }
        QImage picture(4, 3, QImage::Format_RGB32);
        // Red, green and blue all carry the id, so shown can read it back from the red of one
        // pixel.
        picture.fill(qRgb(id, id, id));
        return picture;
    }

    void let(int id)
    {
        const std::scoped_lock lock(m_lock);
        m_let.insert(id);
        // Wakes all waiting workers, since nothing tells which of them holds this id; the others
        // find their own id missing and go on waiting.
        m_changed.notify_all();
    }

    void letAll()
    {
        const std::scoped_lock lock(m_lock);
        m_letAll = true;
        m_changed.notify_all();
    }

    QList<int> madeOnMainThread() const
    {
        const std::scoped_lock lock(m_lock);
        return m_madeOnMainThread;
    }

    int renders(int id) const
    {
        const std::scoped_lock lock(m_lock);
        return m_renders.value(id);
    }

    // The id whose picture the show has on screen; -1 for none.
    static int shown(const SlideShowController &show)
    {
        return show.picture().isNull() ? -1 : qRed(show.picture().pixel(0, 0));
    }

private:
    // Guards the set, the flag, the list and the counts below, which workers and the test's thread
    // share. It is mutable so that the const readers can lock it.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QSet<int> m_let;
    bool m_letAll = false;
    QList<int> m_madeOnMainThread;
    QHash<int, int> m_renders;
};

// A show of five photos whose pictures are made in memory; ids 10 to 14. The photo whose
// file is named "broken" cannot be rendered.
class SlideShowControllerTest : public testing::Test
{
protected:
    std::unique_ptr<SlideShowController> start(SlideShowSettings settings, QList<int> ids = {10, 11, 12, 13, 14})
    {
        // The photo and its context have different names: photo 10 is "10.jpg", but its context
        // says "photo10.jpg", so a line with that name was filled from the context.
        auto show = std::make_unique<SlideShowController>(
            ids, settings, [](int id) { return Photo(id == 12 ? "/none/broken.jpg" : QStringLiteral("/none/%1.jpg").arg(id)); },
            [](int id) { return Variables::Context(QStringLiteral("/none/photo%1.jpg").arg(id), PhotoInfo()); });
        // Given before begin, so that even the first picture is made here and not looked for under
        // /none.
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

    // A show of ids 10 to 14 whose pictures are delivered when the test lets them through.
    SlideShowController &startHeld(const SlideShowSettings &settings)
    {
        // The fixture owns this show so that TearDown can release the workers before destroying
        // it. The returned reference is good until then, or until startHeld is called again.
        held = std::make_unique<SlideShowController>(
            QList<int>{10, 11, 12, 13, 14}, settings,
            [](int id) { return Photo(QStringLiteral("/none/%1.jpg").arg(id)); },
            [](int id) { return Variables::Context(QStringLiteral("/none/photo%1.jpg").arg(id), PhotoInfo()); });
        // The lambda holds its own shared pointer, so the HeldRenders lives at least as long as
        // the show's render function.
        held->setRender([renders = renders](const Photo &photo) { return renders->render(photo); });
        held->begin();
        return *held;
    }

    // Workers still waiting would keep the show's end from returning.
    void TearDown() override
    {
        renders->letAll();
        held.reset();
    }

    // With neither timer nor loop, a show moves only when the test sends input, so its steps can
    // be counted exactly. The text {filename} makes line name the current photo.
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
    std::shared_ptr<HeldRenders> renders = std::make_shared<HeldRenders>();
    std::unique_ptr<SlideShowController> held;
};

TEST_F(SlideShowControllerTest, KeysAndClicksStepThroughTheShow)
{
    const std::unique_ptr<SlideShowController> show = start(manual());
    EXPECT_EQ(show->current(), 10);
    EXPECT_EQ(show->line(), "photo10.jpg");
    QTest::keyClick(show.get(), Qt::Key_Left);
    EXPECT_EQ(show->current(), 10) << "the first photo stays without a loop";
    // Space and Right go from 10 to 12, the click and Down go on to 14, and Backspace and Up come
    // back to 12.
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
    // T, Shift+T and plus each report a tag for photo 11. Of the two digits, 3 becomes a rating
    // and 7 is ignored.
    QTest::keyClick(show.get(), Qt::Key_T);
    QTest::keyClick(show.get(), Qt::Key_T, Qt::ShiftModifier);
    QTest::keyClick(show.get(), '+');
    QTest::keyClick(show.get(), Qt::Key_3);
    QTest::keyClick(show.get(), Qt::Key_7);
    EXPECT_EQ(tagged, QList<int>({11, 11, 11}));
    EXPECT_EQ(rated, (QList<QPair<int, int>>{{11, 3}}));
    // The position stays while the list closes up: index 1 held 11 and now holds 12.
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
    // This drops the only photo left, and a show without photos ends and hides itself.
    QTest::keyClick(show.get(), Qt::Key_D);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(show->isVisible());

    // The count of ended shows belongs to the fixture and isn't reset, so this second show brings
    // it to 2.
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
    // With a loop, a step back from the first photo lands on the last, and a step on from there
    // returns to the first.
    QTest::keyClick(show.get(), Qt::Key_Left);
    EXPECT_EQ(show->current(), 11);
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_EQ(show->current(), 10);
    EXPECT_EQ(ended, 0);

    show = start(manual(), {10, 11});
    // The first click moves to 11, the last photo; the second one has nowhere to go.
    QTest::mouseClick(show.get(), Qt::LeftButton);
    QTest::mouseClick(show.get(), Qt::LeftButton);
    EXPECT_EQ(ended, 1) << "a click on the last photo ends a show without a loop";
}

TEST_F(SlideShowControllerTest, CapsLockPausesTheTimerAndResumingStartsAFullInterval)
{
    SlideShowSettings timed;
    timed.seconds = 6;
    const std::unique_ptr<SlideShowController> show = start(timed);
    EXPECT_TRUE(Wait::until([&] { return show->advance().isActive(); })) << "started once the picture is shown";
    // The setting is in seconds and the timer in milliseconds, so 6 becomes 6000.
    EXPECT_EQ(show->advance().interval(), 6000);
    QTest::keyClick(show.get(), Qt::Key_CapsLock);
    EXPECT_TRUE(show->paused());
    EXPECT_FALSE(show->advance().isActive());
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_EQ(show->current(), 11);
    EXPECT_FALSE(show->advance().isActive()) << "a step while paused starts no timer";
    QTest::keyClick(show.get(), Qt::Key_CapsLock);
    EXPECT_FALSE(show->paused());
    EXPECT_TRUE(Wait::until([&] { return show->advance().isActive(); })) << "stopped while paused, so started afresh";
    EXPECT_EQ(show->advance().interval(), 6000);
}

TEST_F(SlideShowControllerTest, OnlyThePicturesAroundTheCurrentOneAreKept)
{
    const std::unique_ptr<SlideShowController> show = start(manual());
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_Right);
    QTest::keyClick(show.get(), Qt::Key_Right);
    EXPECT_TRUE(Wait::until([&] { return show->cached().contains(13); }));
    // At 13 the pictures allowed are the one before, its own and the two after, counting round
    // from 14 to 10. That leaves 11 as the one that must be gone.
    for (int id : show->cached())
        EXPECT_TRUE(QList<int>({12, 13, 14, 10}).contains(id)) << id;
}

TEST_F(SlideShowControllerTest, AStepToAPictureNotMadeYetKeepsTheScreenUntilAWorkerDeliversIt)
{
    SlideShowSettings timed = manual();
    timed.waitForSpace = false;
    timed.seconds = 6;
    SlideShowController &show = startHeld(timed);
    // No id has been let through yet, so the worker for 10 is still held and there is nothing to
    // show.
    EXPECT_EQ(HeldRenders::shown(show), -1);
    EXPECT_TRUE(show.isWaiting());
    EXPECT_FALSE(show.advance().isActive()) << "the interval starts when the picture is shown";
    renders->let(10);
    EXPECT_TRUE(Wait::until([&] { return HeldRenders::shown(show) == 10; }));
    EXPECT_TRUE(show.advance().isActive());

    QTest::keyClick(&show, Qt::Key_Right);
    EXPECT_EQ(show.current(), 11);
    EXPECT_EQ(show.line(), "photo11.jpg");
    EXPECT_EQ(HeldRenders::shown(show), 10) << "the screen keeps its picture meanwhile";
    EXPECT_FALSE(show.advance().isActive());
    renders->let(11);
    EXPECT_TRUE(Wait::until([&] { return HeldRenders::shown(show) == 11; }));
    EXPECT_FALSE(show.isWaiting());
    EXPECT_TRUE(show.advance().isActive());
    EXPECT_EQ(show.advance().interval(), 6000);
    EXPECT_EQ(renders->renders(11), 1) << "the picture prepared ahead is awaited, not made again";
    // Rendering on the main thread would freeze the window until the picture was made, so even a
    // step to a picture that isn't ready must leave this list empty.
    EXPECT_EQ(renders->madeOnMainThread(), QList<int>());
}

TEST_F(SlideShowControllerTest, SteppingFastPastSlidesEndsOnThePictureOfTheLastOne)
{
    SlideShowController &show = startHeld(manual());
    renders->let(10);
    EXPECT_TRUE(Wait::until([&] { return HeldRenders::shown(show) == 10; }));
    // Four steps lead from 10 to 14 while only 10 has been let through, so the screen can't
    // follow.
    for (int steps = 0; steps < 4; ++steps)
        QTest::keyClick(&show, Qt::Key_Right);
    EXPECT_EQ(show.current(), 14);
    EXPECT_EQ(show.line(), "photo14.jpg");

    // The slides stepped past arrive while the screen waits for the last one's picture.
    for (int id : {11, 12, 13})
        renders->let(id);
    // Around 14, the picture before it is 13, and 11 is two steps on, counting round past 10.
    EXPECT_TRUE(Wait::until([&] { return show.cached().contains(11) && show.cached().contains(13); }))
        << "pictures around the current slide are kept";
    // Pictures of slides stepped past have arrived by now, but they must not flash up while the
    // show waits for 14.
    EXPECT_EQ(HeldRenders::shown(show), 10);
    EXPECT_TRUE(show.isWaiting());

    renders->let(14);
    EXPECT_TRUE(Wait::until([&] { return HeldRenders::shown(show) == 14; }));
    EXPECT_FALSE(show.cached().contains(12)) << "a picture stepped past and no longer near is dropped";
    EXPECT_EQ(renders->renders(14), 1);
    EXPECT_EQ(renders->madeOnMainThread(), QList<int>());
}

} // namespace
