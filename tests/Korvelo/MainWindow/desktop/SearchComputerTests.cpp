// "Search this computer" as the user meets it: the controller asks a real Tracker index on
// the test's session bus, and a hit opens as a contact sheet.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/TrackerSearch.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TrackerEndpoint.h"
#include "tests/support/TrackerMiner.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Two folders whose names hold "bride" and, in one of them, a photo whose caption does,
// as the desktop's file miner would record them.
class SearchComputer : public testing::Test
{
protected:
    void SetUp() override
    {
        // The files hold no real picture, since the searches rely on the names and on the records
        // inserted below.
        for (const QString name : {"Bride Sunset/IMG_1.NEF", "Bride Sunset/IMG_2.NEF", "Bride Party/IMG_9.NEF"})
            TestFiles::put(folder() + "/" + name, "raw");
        photo = folder() + "/Bride Sunset/IMG_2.NEF";
        ASSERT_TRUE(index.start()) << index.failure().toStdString();
        // The records are written straight into the index, so these tests need not wait for a
        // miner. Both folders and one photo get a record; IMG_1.NEF and IMG_9.NEF have none, so no
        // search can return them.
        ASSERT_TRUE(index.update(QStringLiteral("INSERT DATA { %1 %2 %3 }")
                                     .arg(folderRecord(folder() + "/Bride Sunset"), folderRecord(folder() + "/Bride Party"),
                                          photoRecord(photo, "The bride at sunset"))))
            << index.failure().toStdString();
        // Must come before the first search, so that the controller asks the test's index and not
        // the desktop's.
        controller.findCommands().desktopSearch = std::make_unique<TrackerSearch>(index.service);
    }
    void TearDown() override
    {
        for (HostedWindow *window : controller.panelWindows().panels)
            window->close();
        // The key is the panel's autosave name, so what was saved under it does not reach the next
        // test.
        Defaults::standard().remove(QStringLiteral("KVspotlight"));
    }

    // Spaces are not allowed in a SPARQL IRI, so the path is percent-encoded: "Bride Sunset"
    // becomes "Bride%20Sunset".
    static QString iri(const QString &path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }
    static QString folderRecord(const QString &path)
    {
        // Both values go in with one call to arg, which does not read inserted text again. The
        // "%20" in an encoded path is therefore never taken for a place marker.
        return QStringLiteral("<%1> a nfo:FileDataObject, nfo:Folder ; nie:isStoredAs <%1> ; nie:url \"%1\" ; nfo:fileName \"%2\" .")
            .arg(iri(path), QFileInfo(path).fileName());
    }
    static QString photoRecord(const QString &path, const QString &caption)
    {
        // Two linked resources: the file, with its name and address, and the image stored in it,
        // which carries the caption. The file name is part of the image's IRI, so it must have no
        // spaces and differ between photos. The caption goes in unescaped, so it must hold no
        // quotation marks.
        return QStringLiteral("<%1> a nfo:FileDataObject ; nie:url \"%1\" ; nfo:fileName \"%2\" . "
                              "<urn:photo:%2> a nfo:Image ; nie:isStoredAs <%1> ; nie:description \"%3\" .")
            .arg(iri(path), QFileInfo(path).fileName(), caption);
    }

    // Null until a search has opened the panel. The helpers below use it without a test, so assert
    // it or search first.
    HostedWindow *panel() const { return controller.panelWindows().panels.value(QStringLiteral("spotlight")); }
    QListWidget *hits() const { return panel()->findChild<QListWidget *>(); }
    // Null when no button has that accessible name.
    QPushButton *button(const QString &name) const
    {
        for (auto *candidate : panel()->findChildren<QPushButton *>())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    // The whole text of a label must match; part of it is not enough.
    bool says(const QString &text) const
    {
        const QList<QLabel *> labels = panel()->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *label) { return label->text() == text; });
    }
    QString folder() const { return m_folder.path(); }
    QStringList names(const QList<int> &photos) const
    {
        QStringList found;
        for (const int index : photos)
            found.append(QFileInfo(controller.library()->photos().at(index).url()).fileName());
        return found;
    }

    QTemporaryDir m_folder;
    // Declared before the controller, so the index outlives the search object that the controller
    // owns.
    TrackerEndpoint index;
    MainController controller;
    QString photo;
};

} // namespace

TEST_F(SearchComputer, AHitOpensAsASheetAndAPhotoHitIsSelectedInItsFolder)
{
    controller.findCommands().searchMyMac("bride");
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->windowTitle(), "Search this computer");
    EXPECT_EQ(panel()->autosaveName(), "KVspotlight");
    EXPECT_EQ(panel()->view()->size(), QSize(520, 560));
    // "bride" is in both folder names and in one caption, which makes two folders and one photo.
    // The case of the letters does not matter.
    ASSERT_TRUE(Wait::until([&] { return says("2 folders, 1 photo"); }));
    ASSERT_EQ(hits()->count(), 3);
    EXPECT_EQ(hits()->item(0)->data(Qt::AccessibleTextRole), "Bride Party") << "folders first";

    // Row 2 is the photo, after the two folders. Opening it must show its folder, Bride Sunset,
    // with IMG_2.NEF selected and IMG_1.NEF not.
    hits()->item(2)->setSelected(true);
    button("Open Contact Sheet")->click();
    EXPECT_EQ(controller.library()->key(), Library::key({folder() + "/Bride Sunset"}));
    EXPECT_EQ(names(controller.sheetTargets().selectedPhotos()), QStringList{"IMG_2.NEF"});

    const qsizetype tabs = controller.sheetTabs().tabs().size();
    // The list's own signal is emitted in place of a mouse double-click, so the row need not be on
    // screen.
    emit hits()->itemDoubleClicked(hits()->item(0));
    EXPECT_EQ(controller.library()->key(), Library::key({folder() + "/Bride Party"}));
    EXPECT_EQ(controller.sheetTabs().tabs().size(), tabs + 1) << "in a new tab";
    // IMG_9.NEF is not in the index, so the sheet must have read the folder itself.
    EXPECT_EQ(names(controller.library()->visible()), QStringList{"IMG_9.NEF"});
}

TEST_F(SearchComputer, AskingAgainWithNoTextEmptiesTheOpenPanel)
{
    controller.findCommands().searchMyMac("sunset");
    // Kept to compare with later: the second search has to use this same window again.
    HostedWindow *open = panel();
    // "sunset" matches one folder's name and the caption. Waiting for this result makes sure there
    // are rows to empty.
    ASSERT_TRUE(Wait::until([&] { return says("1 folder, 1 photo"); }));
    controller.findCommands().searchMyMac(QString());
    EXPECT_EQ(panel(), open) << "one window";
    EXPECT_EQ(hits()->count(), 0);
    EXPECT_TRUE(says("Type a folder name, a file name or words in the captions and keywords."));
}

// The desktop's own miner, indexing photos whose caption and keywords this program wrote:
// a word of either finds the photo.
TEST(SearchComputerMiner, TheDesktopsMinerFindsPhotosByTheWordsWeWrote)
{
    const QString folder = TrackerMiner::indexableFolder();
    // Runs on each way out, a failed ASSERT included. It is declared before the miner, so the
    // folder goes after the miner has been destroyed.
    const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    const QString photo = Fixtures::writeJpeg(folder, QStringLiteral("IMG_7.JPG"));
    // Written before the miner starts, so the words are already in the file when it is first read.
    IPTC::writeEmbedded(IPTC::typed({{QStringLiteral("Keywords"), QStringLiteral("confetti")},
                                     {QStringLiteral("Description/Caption"), QStringLiteral("First dance by the lake")}}),
                        photo, std::nullopt);
    TrackerMiner miner(folder);
    ASSERT_TRUE(miner.start()) << miner.failure().toStdString();
    TrackerSearch search(miner.service);

    for (const QString word : {QStringLiteral("confetti"), QStringLiteral("lake")}) {
        SCOPED_TRACE(word.toStdString());
        QStringList found;
        // The miner crawls and extracts in the background: ask until it has the photo.
        const bool indexed = Wait::until(
            [&] {
                // Every attempt has its own answer and query. The answer is declared first, as the
                // callback writes to it by reference, and the query is kept while its answer is
                // awaited.
                std::optional<DesktopSearch::Answer> answer;
                const auto query = search.start({word}, [&](const DesktopSearch::Answer &given) { answer = given; });
                // No answer counts as not indexed yet, and the outer wait asks again until its 60
                // seconds are up.
                if (!Wait::until([&] { return answer.has_value(); }))
                    return false;
                // Emptied on each round, so a failure lists the paths from the last answer alone.
                found.clear();
                for (const DesktopSearch::Item &item : answer->items)
                    found.append(item.path);
                return found.contains(photo);
            },
            60s);
        // EXPECT rather than ASSERT, so the second word is still tried when the first is not
        // found.
        EXPECT_TRUE(indexed) << found.join(u' ').toStdString();
    }
}
