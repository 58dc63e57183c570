/*
 * Checks the crop model without opening a window: which size it starts with, how placements follow
 * the current photo, and how pictures reach it from background work. The tests share the
 * process-wide settings and the global thread pool, so the fixture clears two settings keys around
 * each test and lets the pool run dry before it does. What a model should start from must be
 * stored before the model is built. Size and placement tests use paths with no file behind them;
 * the picture tests write real JPEGs into a temporary folder.
 */
#include "Korvelo/SocialCrop/SocialCropModel.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Spelled out here, while the key of the size list comes from SocialSize, so this text has to stay
// the same as the key the model uses.
const QString lastKey = QStringLiteral("socialSizeLast");
const SocialSize wide{QStringLiteral("Wide"), 1200, 628};
const SocialSize tall{QStringLiteral("Tall"), 1080, 1920};

class SocialCropModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::standard().remove(SocialSize::defaultsKey);
        Defaults::standard().remove(lastKey);
    }
    void TearDown() override
    {
        // The folder goes away with the fixture right after this, so workers must have finished
        // with its files first.
        QThreadPool::globalInstance()->waitForDone();
        SetUp();
    }

    // The format is named outright, so the content is JPEG whatever suffix the name has.
    QString picture(const QString &name, QSize size) const
    {
        const QString path = folder.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "JPEG");
        return path;
    }

    // Nothing is written at these paths. Tests of sizes, placements and stepping need the number
    // of photos, not their pictures.
    QList<Photo> photos(int count) const
    {
        QList<Photo> list;
        for (int i = 0; i < count; ++i)
            list.append(Photo(folder.filePath(QStringLiteral("missing-%1.jpg").arg(i))));
        return list;
    }

    QTemporaryDir folder;
};

struct StartCase
{
    const char *what;
    QList<SocialSize> saved;            // none stored when empty
    // A QVariant rather than a text, so that a case can also store a value of the wrong type.
    std::optional<QVariant> last;       // "socialSizeLast"
    // Left empty when the caller asks for no particular size.
    std::optional<SocialSize> given;
    SocialSize expected;
};

class SocialCropStart : public SocialCropModelTest, public testing::WithParamInterface<StartCase>
{
};

TEST_P(SocialCropStart, TheStartingSizeComesFromTheCallerTheLastPickOrTheList)
{
    const StartCase &c = GetParam();
    if (!c.saved.isEmpty())
        SocialSize::setSaved(c.saved);
    if (c.last)
        Defaults::standard().setValue(lastKey, *c.last);
    const SocialCropModel model(photos(2), c.given);
    EXPECT_EQ(model.size(), c.expected) << c.what;
    // With a last size stored by the test itself the key would be there anyway, so only the other
    // cases can show that opening leaves it alone.
    if (!c.last) {
        EXPECT_FALSE(Defaults::standard().stringValue(lastKey)) << "opening does not write the last size";
    }
}

// The given size is matched by name: Tall at 1000 × 1000 becomes the saved Tall at 1080 × 1920.
// With only Wide saved, a given Tall has no match and keeps its own pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocialCropStart,
    testing::Values(
        StartCase{"nothing stored: the first standard size", {}, {}, {}, SocialSize::standard().first()},
        StartCase{"the last size picked", {wide, tall}, QVariant(QStringLiteral("Tall")), {}, tall},
        StartCase{"a last size since removed: the first saved", {wide, tall}, QVariant(QStringLiteral("Gone")), {},
                  wide},
        StartCase{"a last size that is not a text: the first saved", {wide, tall}, QVariant(QVariantList{1, 2}), {},
                  wide},
        StartCase{"a given size whose saved twin has other pixels: the twin", {wide, tall}, {},
                  SocialSize{QStringLiteral("Tall"), 1000, 1000}, tall},
        StartCase{"a given size under a name no longer saved: as given", {wide}, {}, tall, tall},
        StartCase{"a given size wins over the last pick", {wide, tall}, QVariant(QStringLiteral("Tall")), wide,
                  wide}));

TEST_F(SocialCropModelTest, PickingASizeKeepsEveryPlacementAndRemembersTheName)
{
    SocialSize::setSaved({wide, tall});
    SocialCropModel model(photos(3), std::nullopt);
    // Photos 0 and 1 get different placements and photo 2 stays untouched, so a size change that
    // reset or mixed them would show.
    model.setPlacement({0.1, 0.9, 2.5});
    model.step(1);
    model.setPlacement({0.7, 0.3, 1.5});
    const QList<FramePlacement> before = model.placements();
    model.chooseSize(QStringLiteral("Tall"));
    EXPECT_EQ(model.size(), tall);
    EXPECT_EQ(model.placements(), before);
    EXPECT_EQ(Defaults::standard().stringValue(lastKey), QStringLiteral("Tall"));
    // A name that is not in the saved list changes nothing.
    model.chooseSize(QStringLiteral("Nowhere"));
    EXPECT_EQ(model.size(), tall);
}

TEST_F(SocialCropModelTest, UseForAllThenCentreResetsOnlyTheCurrentPhoto)
{
    SocialCropModel model(photos(3), std::nullopt);
    const FramePlacement moved{0.2, 0.8, 1.6};
    model.setPlacement(moved);
    model.useForAll();
    EXPECT_EQ(model.placements(), QList<FramePlacement>(3, moved));
    model.step(1);
    model.setPlacement(FramePlacement::centre());
    // The extra parentheses keep the macro from taking the commas inside the braces as further
    // arguments.
    EXPECT_EQ(model.placements(), (QList<FramePlacement>{moved, FramePlacement::centre(), moved}));
}

TEST_F(SocialCropModelTest, SteppingStaysWithinThePhotos)
{
    SocialCropModel model(photos(3), std::nullopt);
    model.step(-1);
    EXPECT_EQ(model.current(), 0);
    model.step(1);
    model.step(1);
    // One step too many: the index goes 0, 1, 2 and stays at 2.
    model.step(1);
    EXPECT_EQ(model.current(), 2);
    model.setCurrent(1);
    EXPECT_EQ(model.current(), 1);
}

TEST_F(SocialCropModelTest, PicturesArriveFittedAndAnUnreadablePhotoKeepsNone)
{
    QFile broken(folder.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    SocialCropModel model({Photo(picture(QStringLiteral("wide.jpg"), {2800, 1400})), Photo(broken.fileName()),
                           Photo(picture(QStringLiteral("small.jpg"), {300, 200}))},
                          std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return model.picture(2).has_value(); }));
    // The third picture being there says nothing about the other two. The pool is emptied, then
    // the events are processed, so results handed over to this thread have been taken in before
    // the checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // 2800 × 1400 comes back at half its size, while 300 × 200 is not enlarged.
    EXPECT_EQ(model.picture(0)->size(), QSize(1400, 700));
    EXPECT_EQ(model.picture(2)->size(), QSize(300, 200));
    EXPECT_FALSE(model.picture(1).has_value());
    // Its placement is still the user's to set.
    model.setCurrent(1);
    model.setPlacement({0, 0, 2});
    EXPECT_EQ(model.placements().at(1), (FramePlacement{0, 0, 2}));
}

TEST_F(SocialCropModelTest, PicturesThatArriveAfterTheSheetClosedAreDropped)
{
    auto model = std::make_unique<SocialCropModel>(QList<Photo>{Photo(picture(QStringLiteral("a.jpg"), {600, 400}))},
                                                   std::nullopt);
    // Destroys the model while its picture may still be loading. Getting through the next two
    // lines without a crash is the actual check.
    model.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    SUCCEED() << "the late picture found no model and did nothing";
}

} // namespace
