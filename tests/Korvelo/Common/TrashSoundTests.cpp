/*
 * Checks that the sound is looked up across data folders in order, passing over those that lack
 * the file.
 */
#include "Korvelo/Common/TrashSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TrashSound, TheFirstDataFolderHoldingTheThemesSoundWins)
{
    QTemporaryDir without;
    QTemporaryDir with;
    const QString stereo = with.path() + "/sounds/freedesktop/stereo";
    QDir().mkpath(stereo);
    EXPECT_EQ(TrashSound::file({without.path(), with.path()}), std::nullopt);
    // Creates an empty file, closed again at once; its presence alone is enough.
    QFile(stereo + "/trash-empty.oga").open(QIODevice::WriteOnly);
    EXPECT_EQ(TrashSound::file({without.path(), with.path()}), stereo + "/trash-empty.oga");
}

} // namespace
