#include "KorveloCore/SpaceSaver/SpaceSaver.h"
#include "tests/support/UnseenSaving.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// "Looks untouched" is judged on sample tiles; the whole picture must keep the promise.
// Real photographs of several kinds, saved as small as they go unseen: each result, decoded
// whole, scores at least the target, within the port's agreement with the reference metric.
TEST(UnseenPhotographs, EveryPhotographSavedUnseenLooksUntouchedAsAWhole)
{
    using namespace SpaceSaver;
    const QStringList photographs = UnseenSaving::photographs();
    if (photographs.size() < 12)
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    QTemporaryDir root;
    int saved = 0;
    for (const QString &photograph : photographs) {
        const UnseenSaving::Saved result = UnseenSaving::save(photograph, root.path());
        const std::string name = QFileInfo(photograph).fileName().toStdString();
        if (result.result.outcome == Outcome(Kept::alreadySmall))
            continue;
        ASSERT_EQ(result.result.outcome, Outcome(Kept::saved)) << name;
        ++saved;
        EXPECT_GE(result.wholeScore, target - 0.5) << name << " cut to " << 100 * result.result.after / result.result.before << " %";
    }
    EXPECT_GE(saved, 10);
}
