#include "KorveloCore/SpaceSaver/SpaceSaver.h"
#include "tests/support/UnseenSaving.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// "Looks untouched" is judged on sample tiles; the whole picture must keep the promise.
// Real photographs of several kinds, saved as small as they go unseen: each result, decoded
// whole, scores at least the target, within the port's agreement with the reference metric.
TEST(UnseenPhotographs, EveryPhotographSavedUnseenLooksUntouchedAsAWhole)
{
    const QStringList photographs = UnseenSaving::photographs();
    if (photographs.size() < 12)
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    QTemporaryDir root;
    EXPECT_GE(UnseenSaving::expectEachLooksUntouched(photographs, root.path()), 10);
}
