/*
 * Drives the rule that gives an ingest model its project or classic mode when a request arrives,
 * with one table row per starting state. Each row builds a fresh model, applies the request and
 * checks which mode came out. The fixture supplies saved projects in a temporary root and turns
 * volumes off for the model. That switch and the store's current project are shared by the whole
 * process, so teardown resets the first and the loop clears the second after each row.
 */
#include "Korvelo/Shell/IngestModeChoice.h"

#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include <QDir>

namespace {

class IngestModeChoiceTest : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        IngestModel::ignoreVolumes = true;
    }

    void TearDown() override
    {
        IngestModel::ignoreVolumes = false;
        IngestModelFixture::TearDown();
    }

    // Gives each row a project that is really saved on disk, in a folder of its own below the
    // temporary root.
    Project project(const QString &name)
    {
        Project made;
        made.name = name;
        made.folder = QDir(root.path()).filePath(name);
        QDir().mkpath(made.folder);
        made.save();
        return made;
    }

    QTemporaryDir root;
};

// The model's mode after a road into the window, from each starting state.
TEST_F(IngestModeChoiceTest, TheModeFollowsTheRoadAndTheWindowsState)
{
    const Project a = project("A");
    const Project b = project("B");
    const Project c = project("C");
    const struct
    {
        const char *name;
        std::optional<Project> modelProject;
        bool classic;
        bool running;
        IngestRequest request;
        bool visible;
        std::optional<Project> here;
        std::optional<QString> expectedProject; // its name; none: classic mode
    } cases[] = {
        {"a shown window follows the sheet's project", a, false, false, {{}, {}, false, true}, true, b, "B"},
        {"a shown classic window stays classic", a, true, false, {{}, {}, false, true}, true, b, std::nullopt},
        {"a shown window without a project here keeps its own", a, false, false, {{}, {}, false, true}, true, {}, "A"},
        {"a hidden window takes the sheet's project", a, true, false, {{}, {}, false, true}, false, b, "B"},
        {"a hidden window without any project goes classic", a, false, false, {{}, {}, false, true}, false, {}, std::nullopt},
        {"quick goes classic", a, false, false, {{}, {}, true, false}, true, b, std::nullopt},
        {"the given project comes first", a, true, false, {{}, c, false, false}, true, b, "C"},
        {"a running ingest is left alone", a, false, true, {{}, c, true, false}, true, b, "A"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        IngestModel model;
        model.setProject(row.modelProject);
        model.setClassic(row.classic);
        model.setRunState(row.running, false);

        // The project here is handed over as a callable, which reads the row when apply() calls
        // it.
        IngestModeChoice::apply(model, row.request, row.visible, [&] { return row.here; });

        if (row.expectedProject) {
            EXPECT_FALSE(model.classic());
            ASSERT_TRUE(model.project());
            EXPECT_EQ(model.project()->name, *row.expectedProject);
            // The first row goes from A to B, so B must have become the current project; the third
            // keeps A, and the store is not checked.
            if (*row.expectedProject != row.modelProject->name) // a project chosen anew is current
                EXPECT_EQ(ProjectStore::current().value_or(Project()).name, *row.expectedProject);
        } else {
            EXPECT_TRUE(model.classic());
        }
        // The last row leaves its model running, so the run is ended before the model goes out of
        // scope.
        model.setRunState(false, false);
        ProjectStore::setCurrent(std::nullopt);
    }
}

} // namespace
