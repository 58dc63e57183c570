/*
 * Checks how a Library is put together from folders: which folders remain, the key and display
 * name made from them, the initial sort, and the photos a scan finds. The first tests use made-up
 * paths, since they look only at the folder list. The later ones write files into the fixture's
 * folder and open a sheet on it, some with a replaced service that reports a project folder.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "Platform/Settings/Defaults.h"

#include <QFile>

namespace {

QStringList names(const Library &library)
{
    QStringList result;
    for (const Photo &photo : library.photos())
        result.append(photo.name());
    return result;
}

} // namespace

using LibraryBuild = LibraryTest;

TEST_F(LibraryBuild, FoldersAreDeduplicatedAndNestedOnesDroppedOnlyWithSubfolders)
{
    // "/a/./" is cleaned to "/a" and dropped as a duplicate; "/a/b" goes because a recursive sheet
    // of "/a" already covers it.
    const auto recursive = Library::make({"/a", "/a/./", "/a/b"}, true);
    EXPECT_EQ(recursive->folders(), QStringList{"/a"});
    EXPECT_EQ(recursive->key(), "/a");

    const auto flat = Library::make({"/a", "/a", "/a/b"}, false);
    EXPECT_EQ(flat->folders(), (QStringList{"/a", "/a/b"}));
    EXPECT_EQ(flat->key(), "/a\n/a/b");

    const auto beside = Library::make({"/a", "/ab"}, true);
    EXPECT_EQ(beside->folders(), (QStringList{"/a", "/ab"})) << "/ab is no subfolder of /a";
}

TEST_F(LibraryBuild, KeySortsPathsByCodePointWhateverTheOrderGiven)
{
    EXPECT_EQ(Library::make({"/x/b", "/x/a"}, false)->key(), "/x/a\n/x/b");
    // The static key() cleans its input like make() does: duplicates and trailing slashes go, so
    // the same set of folders has the same key however it was given.
    EXPECT_EQ(Library::key({"/x/b", "/x/a", "/x/b"}), "/x/a\n/x/b");
    EXPECT_EQ(Library::key({"/x/a/", "/x/B"}), "/x/B\n/x/a") << "upper case before lower: no collation";
    EXPECT_EQ(Library::key({}), "");
}

TEST_F(LibraryBuild, DisplayNames)
{
    struct Case
    {
        QStringList folders;
        bool recursive;
        QString expected;
    };
    // Up to two folders are named in full. From three on, the first is followed by the number of
    // others, so four give "A + 3 more".
    const QList<Case> cases = {
        {{"/shoots/Wedding"}, false, "Wedding"},
        {{"/shoots/Ceremony", "/shoots/Party"}, false, "Ceremony + Party"},
        {{"/s/A", "/s/B", "/s/C", "/s/D"}, false, "A + 3 more"},
        {{"/shoots/Wedding"}, true, "Wedding + subfolders"},
        {{"/s/A", "/s/B", "/s/C"}, true, "A + 2 more + subfolders"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Library::make(c.folders, c.recursive)->displayName(), c.expected) << qPrintable(c.expected);
    const auto titled = Library::make({"/shoots/Wedding"}, true);
    titled->setTitle(QStringLiteral("Anna"));
    // A title replaces the whole name, the "+ subfolders" ending included.
    EXPECT_EQ(titled->displayName(), "Anna");
}

TEST_F(LibraryBuild, StartsSortedByTheDefaultSortSetting)
{
    Defaults::standard().setValue("defaultSort", "Filename");
    EXPECT_EQ(Library::make({folder()}, false)->sort(), SortMethod::filename);
    // An unknown sort name acts like a missing one: both give capture time.
    Defaults::standard().setValue("defaultSort", "Nonsense");
    EXPECT_EQ(Library::make({folder()}, false)->sort(), SortMethod::captureTime);
    Defaults::standard().remove("defaultSort");
    EXPECT_EQ(Library::make({folder()}, false)->sort(), SortMethod::captureTime);
}

TEST_F(LibraryBuild, ScansTheFoldersAndFillsInCullFieldsInTheBackground)
{
    raw("IMG_1", {3, 2, true});
    touch("IMG_2.JPG");
    const auto library = open();
    EXPECT_EQ(names(*library), (QStringList{"IMG_1.CR3", "IMG_2.JPG"}));
    // infos() runs parallel to photos(), so one index has to fit both lists.
    EXPECT_EQ(library->infos().size(), library->photos().size());
    EXPECT_TRUE(library->isMetadataReady());
    const Photo &first = library->photos().at(0);
    EXPECT_EQ(first.rating(), 3);
    EXPECT_EQ(first.colorClass(), 2);
    EXPECT_TRUE(first.isTagged());
}

TEST_F(LibraryBuild, GivenScanIsUsedAndProjectTreesLoseTheirJPEGCopies)
{
    touch("RAWS/IMG_1.CR3");
    touch("JPEGS/IMG_1.JPG");
    touch("JPEGS/IMG_2.JPG");

    // Without a project all three files stay, as equal base names alone are no reason to drop a
    // JPEG.
    EXPECT_EQ(names(*open(true)), (QStringList{"IMG_1.JPG", "IMG_2.JPG", "IMG_1.CR3"})) << "outside a project";

    LibraryServices services = fakes();
    // Reports the test folder as the project of everything inside it. IMG_1.JPG then counts as a
    // copy of IMG_1.CR3 and goes, while IMG_2.JPG has no raw file beside it and stays.
    services.projectFolder = [root = folder()](const QString &path) {
        return path.startsWith(root) ? std::optional<QString>(root) : std::nullopt;
    };
    LibraryServices::setCurrent(services);
    EXPECT_EQ(names(*open(true)), (QStringList{"IMG_2.JPG", "IMG_1.CR3"}));
    EXPECT_EQ(names(*open(false)), QStringList{}) << "only a sheet with subfolders drops copies";

    // IMG_2.JPG is on disk but not in the list handed over. Its absence from the result shows that
    // the given scan was used instead of a new one.
    const auto given = Library::make({folder()}, true, QList<Photo>{Photo(folder() + "/RAWS/IMG_1.CR3"), Photo(folder() + "/JPEGS/IMG_1.JPG")});
    EXPECT_EQ(names(*given), QStringList{"IMG_1.CR3"}) << "a given scan loses its copies too";
}

// A sheet holds tens of thousands of photos, mostly of a few cameras: the texts they
// repeat are kept once.
TEST_F(LibraryBuild, PhotosOfOneCameraShareTheirCameraTexts)
{
    QFile sample(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    touch("A.CR2", bytes);
    touch("B.CR2", bytes);
    const auto library = open();
    ASSERT_EQ(library->infos().size(), 2);
    ASSERT_TRUE(library->infos().at(0) && library->infos().at(1));
    const PhotoInfo &a = *library->infos().at(0);
    const PhotoInfo &b = *library->infos().at(1);
    // Empty strings may share one buffer in any case, so the comparison of addresses below proves
    // something only for texts that are not empty.
    ASSERT_FALSE(a.make.isEmpty());
    ASSERT_FALSE(a.model.isEmpty());
    // constData() yields pointers, so these checks compare addresses: the two strings must share
    // one buffer, not merely hold equal text.
    EXPECT_EQ(a.make.constData(), b.make.constData());
    EXPECT_EQ(a.model.constData(), b.model.constData());
    ASSERT_FALSE(a.extra.isEmpty());
    EXPECT_EQ(a.extra.firstKey().constData(), b.extra.firstKey().constData());
}
