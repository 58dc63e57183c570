#include "Platform/Process/TerminationSignals.h"

#include "tests/support/Wait.h"

#include <QList>

#include <gtest/gtest.h>

#include <csignal>

// Each signal the session or a terminal sends to end the program reaches the main thread
// as a Qt signal, instead of ending the process before it could save.
class TerminationSignalsTest : public testing::TestWithParam<int>
{
};

TEST_P(TerminationSignalsTest, ArrivesOnTheMainThreadInsteadOfEndingTheProcess)
{
    TerminationSignals termination;
    ASSERT_TRUE(termination.isInstalled());
    QList<int> received;
    QObject::connect(&termination, &TerminationSignals::received, [&](int number) { received.append(number); });

    ASSERT_EQ(::raise(GetParam()), 0);

    EXPECT_TRUE(Wait::until([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(EachSignal, TerminationSignalsTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) {
                             return QString::fromLatin1(sigabbrev_np(info.param)).toStdString();
                         });
