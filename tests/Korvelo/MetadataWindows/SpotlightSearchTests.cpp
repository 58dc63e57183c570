/*
 * Checks the desktop search behind the results window: how hits are ordered and counted, which
 * words reach the index, and how the view follows the search. A fake index takes the place of the
 * real one and holds each query until the test answers it, so the state during a search can be
 * looked at. Text goes from SpotlightSearch::run to the index, and the answer comes back through a
 * callback to the hits and the list.
 */
#include "Korvelo/MetadataWindows/Find/SpotlightResultsView.h"
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An index that answers when the test says, remembering what it was asked.
class FakeIndex : public DesktopSearch
{
public:
    // Shared by the index and the query handle, so a test can still read it after the search has
    // let go of its query.
    struct Pending
    {
        QStringList words;
        std::function<void(const Answer &)> answered;
        bool stopped = false;
    };

    // Records the query and returns without answering. The handle points to the same Pending, so a
    // stop() by the search shows up in asked.
    std::unique_ptr<Query> start(const QStringList &words, std::function<void(const Answer &)> answered) override
    {
        auto pending = std::make_shared<Pending>(Pending{words, std::move(answered)});
        asked.append(pending);
        struct Handle : Query
        {
            std::shared_ptr<Pending> pending;
            void stop() override { pending->stopped = true; }
        };
        auto handle = std::make_unique<Handle>();
        handle->pending = pending;
        return handle;
    }
    // Answers the latest query only, and keeps quiet if that one was stopped. At least one query
    // must have been started, since last() needs an entry.
    void answer(const Answer &answer)
    {
        const std::shared_ptr<Pending> last = asked.last();
        if (!last->stopped)
            last->answered(answer);
    }

    // In the order of starting: the size tells how many searches reached the index, and last() is
    // the newest.
    QList<std::shared_ptr<Pending>> asked;
};

DesktopSearch::Item photo(const QString &path)
{
    return {path, false};
}
DesktopSearch::Item folder(const QString &path)
{
    return {path, true};
}

QStringList paths(const QList<SpotlightSearch::Hit> &hits)
{
    QStringList result;
    for (const SpotlightSearch::Hit &hit : hits)
        result.append(hit.id);
    return result;
}

// Hidden children are found too, so a result that isn't null says the control exists, not that it
// can be seen.
template<typename Control>
Control *control(const QWidget &view, const QString &name)
{
    for (auto *candidate : view.findChildren<Control *>())
        if (candidate->accessibleName() == name)
            return candidate;
    return nullptr;
}

} // namespace

TEST(SpotlightSearchTest, FoldersFirstThenByFolderAndNameCapitalsFirst)
{
    QList<SpotlightSearch::Hit> hits;
    // Both folders come first, whatever their parent. Within /a the capital in "Zebra" wins,
    // accented names sort under e, and "photo10" goes before "photo2" because characters are
    // compared, not numbers. The two spellings of the accented name are equal, so they stay in the
    // order given here.
    for (const DesktopSearch::Item &item : {photo("/b/img.jpg"), folder("/z/Wedding"), photo("/a/photo10.jpg"),
                                            photo("/a/photo2.jpg"), photo("/a/Zebra.jpg"), folder("/a/Day 2"),
                                            photo("/a/e\u0301te\u0301.jpg"), photo("/a/\u00e9t\u00e9.jpg")})
        hits.append(SpotlightSearch::Hit::from(item));
    EXPECT_EQ(paths(SpotlightSearch::ordered(hits)),
              (QStringList{"/a/Day 2", "/z/Wedding", "/a/Zebra.jpg", "/a/e\u0301te\u0301.jpg", "/a/\u00e9t\u00e9.jpg",
                           "/a/photo10.jpg", "/a/photo2.jpg", "/b/img.jpg"}))
        << "the same name composed or not keeps the index's order";
    EXPECT_EQ(SpotlightSearch::Hit::from(photo("/a/b/IMG_1.JPG")), (SpotlightSearch::Hit{"/a/b/IMG_1.JPG", "IMG_1.JPG", "/a/b", false}));
}

TEST(SpotlightSearchTest, SummaryCountsFoldersThenPhotos)
{
    const auto hits = [](int folders, int photos) {
        QList<SpotlightSearch::Hit> list;
        for (int index = 0; index < folders; ++index)
            list.append(SpotlightSearch::Hit::from(folder(QStringLiteral("/f%1").arg(index))));
        for (int index = 0; index < photos; ++index)
            list.append(SpotlightSearch::Hit::from(photo(QStringLiteral("/p%1.jpg").arg(index))));
        return list;
    };
    EXPECT_EQ(SpotlightSearch::summary(hits(2, 15)), "2 folders, 15 photos");
    EXPECT_EQ(SpotlightSearch::summary(hits(1, 1)), "1 folder, 1 photo");
    // With no folders their part is dropped, but the photo part stays even at zero.
    EXPECT_EQ(SpotlightSearch::summary(hits(0, 0)), "0 photos");
    EXPECT_EQ(SpotlightSearch::summary(hits(0, 1500)), "1500 photos") << "no grouping";
}

TEST(SpotlightSearchTest, WordsGoToTheIndexAsTheyAreSplitAtSpacesOnly)
{
    FakeIndex index;
    SpotlightSearch search(index);
    // The tab is no separator, so this text makes eight words, the last one being the closing
    // brace and "tab" with the tab between them.
    const QString hostile = QStringLiteral("a\"b\\c } UNION { ?x ?y ?z }\ttab");
    search.run(QStringLiteral("  ") + hostile + QStringLiteral(" "));
    ASSERT_EQ(index.asked.size(), 1);
    EXPECT_EQ(index.asked.last()->words, hostile.split(' ', Qt::SkipEmptyParts)) << "quotes and syntax pass as values";
    search.run(QStringLiteral("   "));
    EXPECT_EQ(index.asked.size(), 1) << "no words, no search";
}

TEST(SpotlightSearchTest, AnEmptySearchDuringAQueryEndsSearching)
{
    FakeIndex index;
    SpotlightSearch search(index);
    SpotlightResultsView view(search);
    view.show();
    search.run("wedding");
    EXPECT_TRUE(search.isSearching());
    EXPECT_NE(control<QLabel>(view, "Searching…"), nullptr);
    EXPECT_TRUE(control<QProgressBar>(view, "Searching")->isVisible());
    // Nothing new is asked for an empty text, so asked.last() below is still the query for
    // "wedding", which has to be stopped.
    search.run("");
    EXPECT_TRUE(index.asked.last()->stopped);
    EXPECT_FALSE(search.isSearching());
    EXPECT_FALSE(control<QProgressBar>(view, "Searching")->isVisible());
    EXPECT_NE(control<QLabel>(view, "Type a folder name, a file name or words in the captions and keywords."), nullptr);
}

TEST(SpotlightSearchTest, ANewSearchReplacesTheOneUnderWay)
{
    FakeIndex index;
    SpotlightSearch search(index);
    search.run("old");
    auto first = index.asked.last();
    search.run("new");
    EXPECT_TRUE(first->stopped);
    // Called directly because answer() would reach only the newest query. The search itself has to
    // drop this late hit, or "/late.jpg" would get into the results for "new".
    first->answered({{photo("/late.jpg")}, {}}); // an index that answers a stopped query anyway
    index.answer({{photo("/new.jpg")}, {}});
    EXPECT_EQ(paths(search.hits()), QStringList{"/new.jpg"});
    EXPECT_FALSE(search.isSearching());
}

TEST(SpotlightSearchTest, TheListShowsAtMostTheLimitAndSaysWhenNoIndexAnswers)
{
    FakeIndex index;
    SpotlightSearch search(index);
    SpotlightResultsView view(search);
    search.run("x");
    DesktopSearch::Answer many;
    for (int index = 0; index < 2100; ++index)
        many.items.append(photo(QStringLiteral("/p/%1.jpg").arg(index)));
    many.items.append({QString(), false});
    // Of the 2101 items offered, 2000 are kept. The summary counts the hits kept, not what the
    // index found.
    index.answer(many);
    EXPECT_EQ(search.hits().size(), DesktopSearch::limit);
    EXPECT_EQ(view.findChild<QListWidget *>()->count(), DesktopSearch::limit);
    EXPECT_NE(control<QLabel>(view, "2000 photos"), nullptr);
    search.run("y");
    // An answer can carry a message in place of items. It is shown as it stands and ends the
    // search like any other answer.
    index.answer({{}, "Desktop search isn't running."});
    EXPECT_NE(control<QLabel>(view, "Desktop search isn't running."), nullptr);
    EXPECT_FALSE(search.isSearching());
}

TEST(SpotlightSearchTest, ButtonsNeedASelectionAndOpenTheChosenHit)
{
    FakeIndex index;
    SpotlightSearch search(index);
    QStringList opened;
    search.onOpen = [&](const QString &path) { opened.append(path); };
    SpotlightResultsView view(search);
    view.show();
    search.run("day");
    // The photo is answered first but the folder is listed first, so item 1 below is the photo and
    // item 0 the folder.
    index.answer({{photo("/a/day.jpg"), folder("/a/Day 2")}, {}});
    auto *open = control<QPushButton>(view, "Open Contact Sheet");
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(control<QPushButton>(view, "Show in File Manager")->isEnabled());
    auto *list = view.findChild<QListWidget *>();
    list->item(1)->setSelected(true);
    EXPECT_TRUE(control<QPushButton>(view, "Show in File Manager")->isEnabled());
    open->click();
    // The signal names item 0 while item 1 is selected: a double click opens the item it is given,
    // not the selection.
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(opened, (QStringList{"/a/day.jpg", "/a/Day 2"}));
    // Typing changes the text to "days" but asks nothing. The old hits and their summary stay
    // until Return runs the search.
    QTest::keyClicks(control<QLineEdit>(view, "Search this computer"), "s");
    EXPECT_EQ(search.text(), "days");
    EXPECT_NE(control<QLabel>(view, "1 folder, 1 photo"), nullptr) << "the summary of the hits still listed";
    QTest::keyClick(control<QLineEdit>(view, "Search this computer"), Qt::Key_Return);
    EXPECT_EQ(index.asked.last()->words, QStringList{"days"});
}
