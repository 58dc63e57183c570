#pragma once

#include "Korvelo/IngestModel/IngestModel.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// Every ingest model test starts from empty settings and a machine with the system disk
// alone mounted; tests that want cards plug them in through the fake mount table.
class IngestModelFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &key : settingsKeys())
            Defaults::standard().remove(key);
        IngestModel::ignoreVolumes = false;
        Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))});
    }

    void TearDown() override { Volumes::shared().useRealMounts(); }

    static QStringList settingsKeys()
    {
        QStringList keys = IngestOptions::pmKeys();
        keys << "ingestLive" << "ingestClockSync" << "ingestLayout" << "ingestCardFolders" << "ingestProjectRename"
             << "ingestProjectRenameTemplate" << "projectOpenWhenDone" << "ingestHiddenDrives" << "ingestLedger"
             << "cameraOwners" << "cameraLabels" << "unfinishedBatches" << "batchNotesRecent" << "currentProject";
        return keys;
    }

    // Waits for the newest replan to be published.
    static bool planned(IngestModel &model)
    {
        QSignalSpy published(&model, &IngestModel::settingsChanged);
        return published.wait(10000);
    }

    // Waits until every source is read: `count` sources in all, which only a fake mount
    // table decides.
    static bool allRead(const IngestModel &model, int count)
    {
        return Wait::until([&] {
            const auto &sources = model.sources();
            return sources.size() == count
                && std::all_of(sources.cbegin(), sources.cend(), [](const auto &s) { return s.files.has_value(); });
        });
    }

    // The source at `url`, if there is one. With the real mount table the machine's other
    // drives (a user's card under /media, a CI machine's) join as sources too, so a test
    // of a drive it mounted asks about that drive alone, never about the whole list.
    static const IngestSource *sourceAt(const IngestModel &model, const QString &url)
    {
        const auto &sources = model.sources();
        const auto found = std::find_if(sources.cbegin(), sources.cend(), [&](const IngestSource &s) { return s.url == url; });
        return found == sources.cend() ? nullptr : &*found;
    }

    // Waits until the source at `url` is there and read.
    static bool readAt(const IngestModel &model, const QString &url)
    {
        return Wait::until([&] {
            const IngestSource *source = sourceAt(model, url);
            return source && source->files.has_value();
        });
    }
};
