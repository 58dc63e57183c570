/*
 * Checks the contexts that SheetTargets builds for filling in variables: one for each requested
 * position, in the order asked for. They must carry edits just made in the library, and facts that
 * the library has not loaded yet must come from the file.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "tests/support/Fixtures.h"

namespace {

class MainControllerContexts : public LibraryTest
{
};

} // namespace

TEST_F(MainControllerContexts, OnePerPositionWithTheQueuedCaptionAndFactsReadIfStillLoading)
{
    Fixtures::writeJpeg(folder(), "A.jpg", {.dateTimeOriginal = "2024:06:15 14:30:05"});
    Fixtures::writeJpeg(folder(), "B.jpg");
    Fixtures::writeJpeg(folder(), "C.jpg");
    // Straight from the scan: the facts read has not arrived.
    const auto library = Library::make({folder()}, false);
    MainController controller;
    controller.setLibrary(library);
    const QString caption = QStringLiteral("Description/Caption");
    library->update({2}, [](Photo &photo) { photo.setRating(4); });
    // The caption is only queued for writing, so the context has to take it from the library and
    // not wait for the file.
    library->writeMetadata({2}, [&](int) { return IPTC::Changes{{caption, IPTC::Value("Typed just now")}}; });

    // The order differs from the sheet's on purpose: positions 2, 0, 1 give C, A, B, numbered 1 to
    // 3 in that order.
    const QList<Variables::Context> contexts = controller.sheetTargets().contexts({2, 0, 1});
    ASSERT_EQ(contexts.size(), 3);
    QStringList names;
    for (qsizetype at = 0; at < contexts.size(); ++at) {
        names.append(QFileInfo(contexts[at].url).fileName());
        EXPECT_EQ(contexts[at].index, at + 1);
        EXPECT_EQ(contexts[at].total, 3);
    }
    EXPECT_EQ(names, (QStringList{"C.jpg", "A.jpg", "B.jpg"}));
    EXPECT_EQ(contexts[0].iptc.value(caption), "Typed just now");
    EXPECT_EQ(contexts[0].rating, 4);
    // Proves that the library still has no facts for A.jpg, so the capture date below can't have
    // come from there.
    ASSERT_FALSE(library->infos().at(0).has_value());
    ASSERT_TRUE(contexts[1].info.captureDate.has_value()) << "read from the file";
    EXPECT_EQ(contexts[1].info.captureDate->date(), QDate(2024, 6, 15));
    EXPECT_TRUE(controller.sheetTargets().contexts({}).isEmpty());
}
