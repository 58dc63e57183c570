#pragma once

#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/support/AccessibleProgramTest.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

// The real program over AT-SPI (AccessibleProgramTest) with an event project to ingest
// cards into: the card's camera (a Canon EOS R5) already owned, so nothing is asked
// before the plan.
class ProjectIngestProgramTest : public AccessibleProgramTest
{
protected:
    void SetUp() override
    {
        AccessibleProgramTest::SetUp();
        ASSERT_TRUE(places.isValid());
        settings.setValue(QStringLiteral("cameraOwners"),
                          QVariantMap{{QStringLiteral("model:Canon EOS R5"), QStringLiteral("Ann")}});
        settings.sync();
    }

    // A one-day event project on 14 June 2024, listed as the user's only one; backed up to
    // a folder of its own on `backupDrive` when there is one.
    Project project(const std::optional<QString> &backupDrive = std::nullopt)
    {
        Project made;
        made.name = QStringLiteral("Summit");
        made.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
        made.days = 1;
        made.folder = QDir(places.path()).canonicalPath() + QStringLiteral("/Summit");
        QDir().mkpath(made.folder);
        if (backupDrive) {
            made.backupPath = *backupDrive + QStringLiteral("/Summit");
            QDir().mkpath(*made.backupPath);
            EXPECT_EQ(made.chooseDestinations(), std::nullopt);
        }
        made.save();
        settings.setValue(ProjectStore::projectsKey, QStringList{made.folder});
        settings.sync();
        return made;
    }

    // Starts the program and opens its ingest window in Project Ingest mode. The mode
    // switch's segments take a click: AT-SPI's toggle action would tick one without
    // switching the mode.
    bool openProjectIngest()
    {
        return startAndChoose(QStringLiteral("Ingest...")) && Wait::until([] {
                   return AtspiDriver::click(QStringLiteral("check box"), QStringLiteral("Project Ingest"));
               }, patience);
    }

    QTemporaryDir places;
};
