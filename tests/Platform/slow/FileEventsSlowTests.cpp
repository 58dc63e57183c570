#include "Platform/Files/FileEvents.h"
#include "tests/support/InotifyFlood.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileEvents, AnOverflowedQueueIsReported)
{
    QTemporaryDir root;
    FileEvents events(FileEvents::Scope::Contents);
    events.watch({root.path()}, false);
    QSignalSpy overflowed(&events, &FileEvents::overflowed);
    floodWithFiles(root.path(), QStringLiteral(".jpg"));
    EXPECT_TRUE(overflowed.wait(30000));
}

} // namespace
