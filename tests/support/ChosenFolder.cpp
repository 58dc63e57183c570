/*
 * Creates the folder before offering it to the shared Destinations, and returns its path even when
 * the expectation fails.
 */
#include "tests/support/ChosenFolder.h"

#include "Platform/Drives/Destinations.h"

#include <QDir>
#include <gtest/gtest.h>

QString chosenFolder(const QString &folder)
{
    QDir().mkpath(folder);
    const Destinations::Choice choice = Destinations::shared().choose(folder);
    EXPECT_TRUE(choice.destination) << choice.refusal.toStdString();
    return folder;
}
