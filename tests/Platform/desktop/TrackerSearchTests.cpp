/*
 * Checks desktop search against a Tracker endpoint the fixture starts and fills for each test. A
 * test gives words to a TrackerSearch on that endpoint's bus name, waits for the answer to arrive
 * through a callback, and compares the paths found. The records are chosen so that the words of a
 * search are spread over file name, title, caption and keywords.
 */
#include "Platform/Desktop/TrackerSearch.h"

#include "tests/support/TrackerEndpoint.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A Tracker endpoint of our own on this test's session bus, with what the file miner
// records of a folder and two photos.
class TrackerIndex : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_endpoint.start()) << m_endpoint.failure().toStdString();
        // A photo is two records: the file with its URL and name, and the image with its texts,
        // joined by nie:isStoredAs. A folder points to itself. URLs are percent-encoded, while the
        // paths expected below are plain.
        ASSERT_TRUE(m_endpoint.update(R"(INSERT DATA {
            <file:///shoots/Bride%20Sunset> a nfo:FileDataObject, nfo:Folder ; nie:isStoredAs <file:///shoots/Bride%20Sunset> ;
                nie:url "file:///shoots/Bride%20Sunset" ; nfo:fileName "Bride Sunset" .
            <file:///shoots/Bride%20only> a nfo:FileDataObject, nfo:Folder ; nie:isStoredAs <file:///shoots/Bride%20only> ;
                nie:url "file:///shoots/Bride%20only" ; nfo:fileName "Bride only" .
            <file:///shoots/Day%202/IMG_0001.JPG> a nfo:FileDataObject ; nie:url "file:///shoots/Day%202/IMG_0001.JPG" ;
                nfo:fileName "IMG_0001.JPG" .
            <urn:photo:1> a nfo:Image ; nie:isStoredAs <file:///shoots/Day%202/IMG_0001.JPG> ;
                nie:description "The bride at the Église" ; nie:keyword "Sunset", "Rings" .
            <file:///shoots/Day%202/IMG_0002.JPG> a nfo:FileDataObject ; nie:url "file:///shoots/Day%202/IMG_0002.JPG" ;
                nfo:fileName "IMG_0002.JPG" .
            <urn:photo:2> a nfo:Image ; nie:isStoredAs <file:///shoots/Day%202/IMG_0002.JPG> ;
                nie:title "Bride" ; nie:keyword "Straße" .
        })")) << m_endpoint.failure().toStdString();
    }

    // Turns the callback into a plain return value. The query is kept until the wait is over, and
    // it is declared after answer, so it goes before the variable its callback writes to.
    static DesktopSearch::Answer search(DesktopSearch &index, const QStringList &words)
    {
        std::optional<DesktopSearch::Answer> answer;
        const std::unique_ptr<DesktopSearch::Query> query = index.start(words, [&](const DesktopSearch::Answer &given) { answer = given; });
        EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
        // After a wait that ran out, already recorded as a failure, an empty answer lets the test
        // go on.
        return answer.value_or(DesktopSearch::Answer{});
    }
    // A slash at the end marks folders, so a wrong kind shows up in the comparison. Sorting makes
    // the order of the answer irrelevant.
    static QStringList found(const DesktopSearch::Answer &answer)
    {
        QStringList paths;
        for (const DesktopSearch::Item &item : answer.items)
            paths.append(item.path + (item.isFolder ? "/" : ""));
        paths.sort();
        return paths;
    }

    TrackerEndpoint m_endpoint;
    // Bound to a member of m_endpoint, which therefore has to be declared first.
    const QString &service = m_endpoint.service;
};

} // namespace

TEST_F(TrackerIndex, EveryWordInSomePlaceOfAPhotoOrInAFolderName)
{
    TrackerSearch index(service);
    // The caption has "Église": neither the accent nor the case may matter.
    const DesktopSearch::Answer answer = search(index, {"eglise", "SUNSET"});
    EXPECT_TRUE(answer.failure.isEmpty()) << answer.failure.toStdString();
    EXPECT_EQ(found(answer), QStringList{"/shoots/Day 2/IMG_0001.JPG"}) << "caption holds one word, keywords the other";
    // "Bride only" lacks the second word, and so does the second photo, titled "Bride" with the
    // keyword "Straße".
    EXPECT_EQ(found(search(index, {"bride", "sunset"})), (QStringList{"/shoots/Bride Sunset/", "/shoots/Day 2/IMG_0001.JPG"}))
        << "a folder needs both words in its name";
    EXPECT_EQ(found(search(index, {QString::fromUtf8("\u00c9GLISE")})), QStringList{"/shoots/Day 2/IMG_0001.JPG"});
    EXPECT_EQ(found(search(index, {"img_0002"})), QStringList{"/shoots/Day 2/IMG_0002.JPG"});
    // Full folding turns ß into ss; plain lower case would leave it as it is and find nothing.
    EXPECT_EQ(found(search(index, {"STRASSE"})), QStringList{"/shoots/Day 2/IMG_0002.JPG"}) << "full case folding";
}

TEST_F(TrackerIndex, WordsAreOnlyEverTextToLookFor)
{
    TrackerSearch index(service);
    // These hold what means something in a query: a closing quote and brace, a backslash, and a
    // parameter's ~name. No failure shows that the query stayed whole, and no items that the text
    // was merely looked for.
    for (const QString &word : {QStringLiteral("\") } UNION { ?ie nie:url ?url } #"), QStringLiteral("a\\b"),
                                QStringLiteral("~w1"), QStringLiteral("'; DROP")}) {
        SCOPED_TRACE(word.toStdString());
        const DesktopSearch::Answer answer = search(index, {word});
        EXPECT_TRUE(answer.failure.isEmpty()) << answer.failure.toStdString();
        EXPECT_TRUE(answer.items.isEmpty());
    }
}

TEST_F(TrackerIndex, NoIndexOnTheBusIsSaidPlainly)
{
    // The fixture's endpoint is running, but under another name, so the failure is due to this
    // name alone.
    TrackerSearch index(QStringLiteral("org.korvelo.NoSuchIndex"));
    const DesktopSearch::Answer answer = search(index, {"bride"});
    EXPECT_TRUE(answer.items.isEmpty());
    EXPECT_TRUE(answer.failure.startsWith("Desktop search isn't available on this computer: ")) << answer.failure.toStdString();
}
