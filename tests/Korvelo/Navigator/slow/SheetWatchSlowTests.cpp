#include "Korvelo/Navigator/SheetWatch.h"
#include "tests/support/InotifyFlood.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Events lost to an overflow are made good by comparing a fresh listing with the one the
// watch started from: every new file is reported, the untouched one is not.
TEST(SheetWatch, AfterAnOverflowAFreshListingStandsInForTheLostEvents)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QFile(root + "/untouched.jpg").open(QIODevice::WriteOnly);
    SheetWatch watch;
    watch.watch({root}, false);
    const SheetWatch::Mark mark = watch.mark();
    QSet<QString> reported;
    watch.onChange = [&](const QSet<QString> &files) { reported.unite(files); };
    watch.watch({root}, false, mark);
    const int made = floodWithFiles(root, QStringLiteral(".CR3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() == made; }, 60000)) << reported.size();
    EXPECT_FALSE(reported.contains(root + "/untouched.jpg"));
}

} // namespace
