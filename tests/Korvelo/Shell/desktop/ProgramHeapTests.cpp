#include "tests/support/ProgramRun.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

// The program's memory comes from jemalloc in transparent huge pages: linked after the C
// library, jemalloc would be loaded and never called, and the launch would fault its pages
// one small page at a time. jemalloc prints its settings at exit when asked to (the face
// check ends the program without a window).
TEST(ProgramHeap, TheProgramAllocatesFromJemallocInHugePages)
{
    if (Sanitized::any)
        GTEST_SKIP() << "a sanitized program allocates from the sanitizer's runtime";
    ProgramRun run(QStringLiteral(KORVELO_BINARY));
    run.setVariable(QStringLiteral("MALLOC_CONF"), QStringLiteral("stats_print:true"));
    QProcess program;
    ASSERT_TRUE(run.start(program, {QStringLiteral("--facecheck"), run.home() + QStringLiteral("/missing.jpg")},
                          QProcess::SeparateChannels));
    ASSERT_TRUE(ProgramRun::finished(program));
    const QByteArray printed = program.readAllStandardError();
    EXPECT_TRUE(printed.contains("Begin jemalloc statistics")) << printed.left(2000).constData();
    EXPECT_TRUE(printed.contains("opt.thp: \"always\""));
}
