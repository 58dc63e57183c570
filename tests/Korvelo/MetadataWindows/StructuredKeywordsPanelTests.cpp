/*
 * Works the structured keywords panel on a store whose tree is kept in a tab-indented text file.
 * Each test writes that file, builds the store and usually the panel on it, then clicks, drops,
 * creates or loads. What the panel gives out is collected in added and dropped, while changes to
 * the tree are checked in the file itself. The last tests cover a file that isn't UTF-8 and a
 * folder that can't be written.
 */
#include "Korvelo/MetadataWindows/Keywords/StructuredKeywordsPanel.h"

#include "Korvelo/MetadataWindows/Keywords/KeywordTreeModel.h"
#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"
#include "tests/Korvelo/MetadataWindows/KeywordStoreFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

class StructuredPanelTest : public KeywordStoreFixture
{
protected:
    // The file has to be there before makeStore, which is when the tree is read. Without a `file`
    // the fixture's own tree file is used. Calling this again replaces both store and panel.
    void open(const QString &treeText, const QString &file = {})
    {
        TestFiles::put(file.isEmpty() ? treeFile() : file, treeText.toUtf8());
        panel.reset(); // before the store it shows
        makeStore(file);
        panel = std::make_unique<StructuredKeywordsPanel>(*store);
        panel->resize(380, 560);
        panel->show();
    }

    // The node reached by following `names` down from the roots.
    QUuid idOf(const QStringList &names) const
    {
        // level points into the store's own tree, so the tree must not change during the walk. Of
        // siblings with the same name the first is taken, and a name that isn't found gives a null
        // id.
        const QList<KeywordNode> *level = &store->tree();
        QUuid id;
        for (const QString &name : names) {
            auto found = std::find_if(level->begin(), level->end(), [&](const KeywordNode &n) { return n.name == name; });
            if (found == level->end())
                return {};
            id = found->id;
            level = &found->children;
        }
        return id;
    }

    QTreeView *outline() const { return panel->findChild<QTreeView *>(); }
    void select(const QUuid &id) const
    {
        // The cast holds only while the outline shows the KeywordTreeModel directly; a proxy model
        // in between would break it.
        auto *model = static_cast<KeywordTreeModel *>(outline()->model());
        outline()->setCurrentIndex(model->indexOf(id));
    }
    // Fills in the name first, since the action reads it from the field, then triggers the menu
    // entry by its title without opening the menu.
    void create(const QString &name, const QString &item)
    {
        panel->findChild<QLineEdit *>()->setText(name);
        for (QAction *action : panel->findChild<QToolButton *>()->menu()->actions()) {
            if (action->text() == item)
                action->trigger();
        }
    }
    // Reads the file rather than the store, so a change that stayed in memory doesn't pass for a
    // saved one.
    QString stored() const { return QString::fromUtf8(TestFiles::contents(store->treeFile())); }

    // A member of the derived class, so it is destroyed before the members of KeywordStoreFixture.
    std::unique_ptr<StructuredKeywordsPanel> panel;
};

// Tabs give the depth and braces mark a synonym: Rings has the synonym "Wedding rings" and the
// child Box.
const QString weddingTree = QStringLiteral("Wedding\n\tCeremony\n\t\tRings\n\t\t\t{Wedding rings}\n\t\t\tBox\n");

} // namespace

TEST_F(StructuredPanelTest, ADoubleClickAddsTheKeywordItsSynonymsAndItsPlace)
{
    open(weddingTree);
    // A row under a collapsed parent has no valid visualRect, so without this there would be no
    // point to click.
    outline()->expandAll();
    auto *model = static_cast<KeywordTreeModel *>(outline()->model());
    const QPoint rings = outline()->visualRect(model->indexOf(idOf({"Wedding", "Ceremony", "Rings"}))).center();
    // A real double click starts with a single one. Both events together may add just one entry.
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, rings);
    QTest::mouseDClick(outline()->viewport(), Qt::LeftButton, {}, rings);
    EXPECT_EQ(added, QList<Applied>({{{"Rings", "Wedding rings"}, QString("Wedding|Ceremony|Rings"), {}}}));
}

TEST_F(StructuredPanelTest, PhotosDroppedOnANodeGetWhatChoosingItGives)
{
    open(weddingTree);
    outline()->expandAll();
    auto *model = static_cast<KeywordTreeModel *>(outline()->model());
    const QPoint rings = outline()->visualRect(model->indexOf(idOf({"Wedding", "Ceremony", "Rings"}))).center();
    QMimeData photos;
    photos.setUrls({QUrl::fromLocalFile("/photos/A.JPG"), QUrl::fromLocalFile("/photos/B.CR3")});
    // Item views take drag events through their viewport, so both events are sent there. The enter
    // event comes first, as in a real drag, and has to be accepted.
    QDragEnterEvent enter(rings, Qt::CopyAction, &photos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline()->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(rings, Qt::CopyAction, &photos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline()->viewport(), &drop);
    EXPECT_EQ(dropped, QList<Applied>({{{"Rings", "Wedding rings"}, QString("Wedding|Ceremony|Rings"),
                                        {"/photos/A.JPG", "/photos/B.CR3"}}}));
}

TEST_F(StructuredPanelTest, ChoosingANodeGivesItsKeywordsAndHierarchy)
{
    struct Case
    {
        const char *name;
        QString tree;
        QStringList node;
        Applied expected;
    };
    // Square brackets make a category: it counts in the path of what lies below, but isn't given
    // as a keyword itself. Choosing one gives its synonyms and no path, so C is left out of the
    // second case. A line indented by several tabs too many still becomes a child of the line
    // above.
    const QList<Case> cases = {
        {"categories count in the hierarchy", "[Events]\n\tWedding\n", {"Events", "Wedding"}, {{"Wedding"}, "Events|Wedding", {}}},
        {"a category gives its synonyms only", "[Cat]\n\t{A}\n\t{B}\n\tC\n", {"Cat"}, {{"A", "B"}, std::nullopt, {}}},
        {"a bare category gives nothing", "[Cat]\n", {"Cat"}, {{}, std::nullopt, {}}},
        {"a synonym's place leaves itself out", "K\n\t{S}\n\t\t{T}\n", {"K", "S"}, {{"S", "T"}, "K", {}}},
        {"indentation jumping tabs", "Top\n\t\t\tDeep\n", {"Top", "Deep"}, {{"Deep"}, "Top|Deep", {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's list is shared by all cases, and each one compares the whole of it.
        added.clear();
        open(c.tree);
        panel->choose(idOf(c.node));
        EXPECT_EQ(added, QList<Applied>({c.expected}));
    }
}

TEST_F(StructuredPanelTest, CreatesAndDeletesNodesWritingTheTreeFileEachTime)
{
    open(weddingTree);
    create("  ", "Keyword at top level");
    EXPECT_EQ(panel->findChild<QLineEdit *>()->text(), "  ") << "a blank name creates nothing";
    EXPECT_EQ(stored(), weddingTree);

    create("Guests", "Child of selected");
    EXPECT_EQ(panel->findChild<QLineEdit *>()->text(), "");
    create("[Draft]", "Keyword at top level");
    select(idOf({"Wedding", "Ceremony"}));
    create("Vows", "Synonym of selected");
    // Vows goes in as the last child of Ceremony, after everything under Rings, and gets its
    // braces when written.
    EXPECT_EQ(stored(), "Wedding\n\tCeremony\n\t\tRings\n\t\t\t{Wedding rings}\n\t\t\tBox\n\t\t{Vows}\nGuests\n[Draft]\n")
        << "with nothing selected a child lands at the top; brackets are kept as typed";

    select(idOf({"Wedding"}));
    panel->removeSelected();
    EXPECT_EQ(stored(), "Guests\n[Draft]\n") << "the whole subtree goes";
    EXPECT_EQ(StructuredKeywords::parse(stored()).last().kind, KeywordNode::Kind::Category)
        << "a keyword named in brackets reads back as a category";
}

TEST_F(StructuredPanelTest, LoadReplacesAndMergeAppendsTheFilesTree)
{
    open(weddingTree);
    const QString file = folder.filePath("More.txt");
    TestFiles::put(file, "[People]\n\tBride\n");
    panel->loadFile(file, true);
    // Merging doesn't look for duplicates: the same file twice gives two equal People trees. Their
    // ids must still differ, as nodes are looked up by id.
    panel->loadFile(file, true);
    EXPECT_EQ(stored(), weddingTree + "[People]\n\tBride\n[People]\n\tBride\n");
    EXPECT_NE(store->tree()[1].id, store->tree()[2].id);

    // The lone byte E9 begins a UTF-8 sequence that never ends. The tree keeps its three roots,
    // Wedding and People twice, whereas the empty file further down is valid and clears it.
    TestFiles::put(file, "caf\xe9");
    panel->loadFile(file, false);
    EXPECT_EQ(store->tree().size(), 3) << "a file that isn't UTF-8 changes nothing";
    TestFiles::put(file, "");
    panel->loadFile(file, false);
    EXPECT_TRUE(store->tree().isEmpty());
    EXPECT_EQ(stored(), "");
}

TEST_F(StructuredPanelTest, ATreeFileThatIsNotUtf8IsSetAsideBeforeTheFirstWrite)
{
    const QByteArray damaged("Wedding\n\tCeremon\xff\n");
    // Written as raw bytes because open() encodes its text as UTF-8 and couldn't produce the byte
    // FF.
    TestFiles::put(treeFile(), damaged);
    makeStore();
    EXPECT_TRUE(store->tree().isEmpty());
    EXPECT_EQ(TestFiles::contents(treeFile()), damaged) << "loading writes nothing";

    QSignalSpy problems(store.get(), &KeywordStore::problem);
    // The first write moves the damaged file aside and reports it. The second finds nothing left
    // to move, so there is one report and one copy.
    store->setTree({KeywordNode("Bride")});
    store->setTree({KeywordNode("Bride"), KeywordNode("Groom")});
    ASSERT_EQ(problems.size(), 1) << "said once";
    const QStringList aside = QDir(QFileInfo(treeFile()).path()).entryList({"StructuredKeywords_UTF-8.txt.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(problems[0][1].toString().contains(aside[0]));
    EXPECT_EQ(TestFiles::contents(QFileInfo(treeFile()).path() + "/" + aside[0]), damaged);
    EXPECT_EQ(TestFiles::contents(treeFile()), "Bride\nGroom\n");
}

TEST_F(StructuredPanelTest, AWriteIntoAReadOnlyFolderAlertsAndKeepsTheTree)
{
    TmpfsMount mount(1 << 20);
    ASSERT_TRUE(mount.isMounted()) << mount.reason().toStdString();
    open(weddingTree, mount.filePath("StructuredKeywords_UTF-8.txt"));
    // Only now, because open() has to write the tree file while the mount still takes writes.
    ASSERT_TRUE(mount.remountReadOnly()) << mount.reason().toStdString();

    // Has to be called before the action that raises the box; shown is read once the box has been
    // dismissed.
    const auto shown = dismissNextBox();
    create("Guests", "Keyword at top level");
    EXPECT_EQ(shown->text, "The keyword tree couldn't be saved");
    EXPECT_TRUE(shown->informative.contains("Read-only file system")) << shown->informative.toStdString();
    EXPECT_TRUE(shown->informative.contains(store->treeFile()));
    // Wedding and Guests are both in the tree, while the file still has Wedding alone.
    EXPECT_EQ(store->tree().size(), 2) << "the tree stays in memory";
    EXPECT_EQ(stored(), weddingTree);

    const auto saveShown = dismissNextBox();
    panel->saveFile(mount.filePath("Copy.txt"));
    EXPECT_EQ(saveShown->text, "The keyword tree couldn't be saved") << "Save… says so too";
}
