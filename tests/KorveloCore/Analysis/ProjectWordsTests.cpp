#include "KorveloCore/Analysis/ProjectWords.h"

#include "KorveloCore/Analysis/FaceStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

PhotoFaces photoWithLines(const QString &path, const std::optional<QStringList> &lines)
{
    PhotoFaces photo{path, 1000, 1'700'000'000, 640, 480, {}, std::nullopt};
    if (lines) {
        photo.text.emplace();
        for (const QString &line : *lines)
            photo.text->append(StoredText(line, 0.9F, {0.1F, 0.1F, 0.5F, 0.1F}));
    }
    return photo;
}

} // namespace

// A find asks for a photo's words by its full path; the project's faces file answers by
// the path below the project, its last line of a photo winning.
TEST(ProjectWords, ThePhotosLinesFromTheProjectsFacesFile)
{
    QTemporaryDir project;
    const FaceStore store(project.path());
    store.append({photoWithLines("Day 1/sign.jpg", QStringList{"GRAND HOTEL", "ROOM 12"}), photoWithLines("Day 1/unread.jpg", std::nullopt),
                  photoWithLines("Day 1/blank.jpg", QStringList{})});
    const struct
    {
        const char *photo;
        std::optional<QStringList> words;
    } cases[] = {
        {"Day 1/sign.jpg", QStringList{"GRAND HOTEL", "ROOM 12"}},
        {"Day 1/blank.jpg", QStringList{}},
        {"Day 1/unread.jpg", std::nullopt},
        {"Day 1/never.jpg", std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.photo);
        EXPECT_EQ(ProjectWords::read(project.path(), project.filePath(row.photo)), row.words);
    }

    // Read again for its text: the file has changed since the last find.
    store.append({photoWithLines("Day 1/unread.jpg", QStringList{"JUST MARRIED"})});
    EXPECT_EQ(ProjectWords::read(project.path(), project.filePath("Day 1/unread.jpg")), QStringList{"JUST MARRIED"});
}
