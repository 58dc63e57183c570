/*
 * Drives the keywords panel with key, mouse and drop events and checks what reaches the store, the
 * settings, the visible rows and exported files. Each test begins with open, which seeds the
 * settings and then builds a store and a panel on them. Helpers find widgets by accessible name
 * and turn a keyword into a point in the list, so tests speak of keywords and not of row numbers.
 * Double clicks and drops are judged by the calls the inherited fixture recorded.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordsPanel.h"

#include "tests/Korvelo/MetadataWindows/KeywordStoreFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

class KeywordsPanelTest : public KeywordStoreFixture
{
protected:
    // The accessible name must match exactly; otherwise the result is null, and callers use it
    // unchecked.
    QLineEdit *field(const QString &name) const
    {
        for (auto *edit : panel->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == name)
                return edit;
        }
        return nullptr;
    }
    QPushButton *button(const QString &name) const
    {
        for (auto *candidate : panel->findChildren<QPushButton *>()) {
            if (candidate->accessibleName() == name)
                return candidate;
        }
        return nullptr;
    }
    QListView *list() const { return panel->findChild<QListView *>(); }
    // Reads the view's model, so a search filter shortens this list while the store still holds
    // every keyword.
    QStringList shown() const
    {
        QStringList rows;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            rows.append(list()->model()->index(row, 0).data().toString());
        return rows;
    }
    // The point is in viewport coordinates, which is why events go to the viewport and not to the
    // list itself. The keyword must be on show: a filtered one gives row -1 and an invalid index.
    QPoint rowCentre(const QString &keyword) const
    {
        const qsizetype row = shown().indexOf(keyword);
        return list()->visualRect(list()->model()->index(int(row), 0)).center();
    }

    // Settings are written first because the new store takes its starting keywords from them.
    // Showing the panel at a fixed size gives the rows a geometry to click on.
    void open(const QStringList &keywords)
    {
        settings.setValue(QStringLiteral("keywordList"), keywords);
        panel.reset(); // before the store it shows
        makeStore();
        panel = std::make_unique<KeywordsPanel>(*store);
        panel->resize(320, 520);
        panel->show();
    }

    // Drags `mime` onto the row of `keyword`; whether the row took it.
    bool dropOn(const QString &keyword, QMimeData &mime)
    {
        // sendEvent delivers synchronously, so acceptance can be read straight after each call. A
        // refused enter ends the drag, as no drop would follow it. True means only that the row
        // accepted the data, not that any path was usable.
        const QPoint at = rowCentre(keyword);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &drop);
        return drop.isAccepted();
    }

    // Declared in the derived class, so it is destroyed before the inherited store it refers to.
    std::unique_ptr<KeywordsPanel> panel;
};

} // namespace

TEST_F(KeywordsPanelTest, ImportsAndAddsKeywordsOnceEachInKeywordOrder)
{
    // Both spell the same visible word, one with a single code point for the accented letter and
    // one with a plain e plus a combining accent. QString's == finds them different, yet the cases
    // expect one keyword, in the spelling already held.
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString combining = QStringLiteral("cafe\u0301");
    struct Case
    {
        const char *name;
        QStringList before;
        // An empty QByteArray still counts as an import; only nullopt selects typing.
        std::optional<QByteArray> imported; // a file's bytes, else `typed` is added
        QString typed;
        QStringList after;
        QString fieldAfter;
    };
    // In the first case the separators yield red, green, blue, yellow and red; trimming, dropping
    // the second red and sorting leave four. Words differing only in case stay separate, with the
    // one already held first: Wedding, wedding but bride, Bride. In the non-UTF-8 case the byte e9
    // needs continuation bytes and meets a comma, so the whole file is refused: bar isn't added
    // and z, a isn't even sorted.
    const QList<Case> cases = {
        {"import: commas, semicolons, lines, blanks", {}, QByteArray("red, green;blue\n yellow \nred"), {},
         {"blue", "green", "red", "yellow"}, {}},
        {"import: CR, CRLF, U+2028 and NEL breaks", {}, QString("a\rb\r\nc\u2028d\u0085e").toUtf8(), {},
         {"a", "b", "c", "d", "e"}, {}},
        {"import: wedding beside Wedding", {"Wedding"}, QByteArray("wedding"), {}, {"Wedding", "wedding"}, {}},
        {"import: an empty file sorts and drops duplicates", {"b", "a", "b"}, QByteArray(), {}, {"a", "b"}, {}},
        {"import: not UTF-8 changes nothing", {"z", "a"}, QByteArray("caf\xe9, bar"), {}, {"z", "a"}, {}},
        {"import: precomposed against combining accents", {precomposed}, combining.toUtf8(), {}, {precomposed}, {}},
        {"add: bride trimmed", {"groom"}, std::nullopt, "  bride\t", {"bride", "groom"}, ""},
        {"add: bride twice keeps the field", {"bride"}, std::nullopt, "bride", {"bride"}, "bride"},
        {"add: Bride beside bride", {"bride"}, std::nullopt, "Bride", {"bride", "Bride"}, ""},
        {"add: a blank field", {"bride"}, std::nullopt, "   ", {"bride"}, "   "},
        {"add: precomposed against combining accents", {combining}, std::nullopt, precomposed, {combining}, precomposed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding everything for each case keeps keywords and field text from leaking into the
        // next.
        open(c.before);
        if (c.imported) {
            const QString path = folder.filePath(QStringLiteral("import.txt"));
            TestFiles::put(path, *c.imported);
            panel->importFile(path);
        } else {
            field("New keyword")->setText(c.typed);
            QTest::keyClick(field("New keyword"), Qt::Key_Return);
            // The field empties only when a keyword was added; a duplicate or blank entry stays as
            // typed, spaces included.
            EXPECT_EQ(field("New keyword")->text(), c.fieldAfter);
        }
        EXPECT_EQ(store->flat(), c.after);
        EXPECT_EQ(settings.stringListValue("keywordList"), c.after) << "stored at once";
        EXPECT_EQ(shown(), c.after);
    }
}

TEST_F(KeywordsPanelTest, SearchFiltersAndADoubleClickAddsThatKeyword)
{
    // The filter ignores case and matches anywhere in the word: "ring" finds Rings and the end of
    // Engagement ring, but not Bride.
    open({"Bride", "Engagement ring", "Rings"});
    QTest::keyClicks(field("Search"), "ring");
    EXPECT_EQ(shown(), QStringList({"Engagement ring", "Rings"}));

    // The single click comes first, and the one recorded add shows that it adds nothing by itself.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre("Rings"));
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowCentre("Rings"));
    EXPECT_EQ(added, QList<Applied>({{{"Rings"}, std::nullopt, {}}}));

    // Rings stays selected when the filter is cleared, so the button removes it and not another
    // row.
    field("Search")->clear();
    button("Remove keyword")->click();
    EXPECT_EQ(store->flat(), QStringList({"Bride", "Engagement ring"}));
}

TEST_F(KeywordsPanelTest, ADropOfPhotosCallsDropOnceWithEveryPath)
{
    open({"bride", "groom"});
    const QString first = Fixtures::writeJpeg(folder.path(), "A.JPG");
    const QString second = Fixtures::writeJpeg(folder.path(), "B.JPG");

    QMimeData photos;
    photos.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(dropOn("groom", photos));
    // Both paths arrive in one call, in URL order, with the row under the pointer as the keyword.
    EXPECT_EQ(dropped, QList<Applied>({{{"groom"}, std::nullopt, {first, second}}}));

    // Text equal to a keyword is still refused at the enter stage, so nothing is recorded and the
    // next accepted drop is the second entry.
    QMimeData text;
    text.setText("groom");
    EXPECT_FALSE(dropOn("bride", text)) << "no file URL: refused";
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/A.JPG")});
    EXPECT_TRUE(dropOn("bride", remote));
    EXPECT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped.last(), (Applied{{"bride"}, std::nullopt, {}})) << "a URL that isn't a file counts as failed";
}

TEST_F(KeywordsPanelTest, ExportsOneKeywordALineAndSaysWhenItCannot)
{
    open({"bride", "groom"});
    button("Export…")->click();
    // The click returns with the chooser still open as a child of the panel, which lets the test
    // find and steer it.
    auto *chooser = panel->findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    // Set before accepting, so the proposed name resolves inside the temporary folder.
    chooser->setDirectory(folder.path());
    EXPECT_EQ(chooser->findChild<QLineEdit *>("fileNameEdit")->text(), "Keywords.txt") << "the proposed name";
    // accept is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's own version.
    static_cast<QDialog *>(chooser)->accept(); // as the dialog's own button does
    const QString path = folder.filePath("Keywords.txt");
    EXPECT_EQ(TestFiles::contents(path), "bride\ngroom") << "one a line, none after the last";
    // Exporting an empty list must overwrite the earlier eleven bytes with an empty file, not skip
    // the write or remove the file.
    store->setFlat({});
    panel->exportFile(path);
    EXPECT_EQ(TestFiles::contents(path), "");
    EXPECT_TRUE(QFileInfo::exists(path));

    // A read-only mount refuses writes even to root, which file permissions would not.
    TmpfsMount mount(1 << 20);
    ASSERT_TRUE(mount.isMounted()) << mount.reason().toStdString();
    ASSERT_TRUE(mount.remountReadOnly()) << mount.reason().toStdString();
    // Armed before the export, since the box appears during that call; its texts are read
    // afterwards. The name hides the row helper for the rest of this test.
    const auto shown = dismissNextBox();
    panel->exportFile(mount.filePath("Keywords.txt"));
    EXPECT_EQ(shown->text, "The keywords couldn't be exported");
    EXPECT_TRUE(shown->informative.contains("Read-only file system")) << shown->informative.toStdString();
    EXPECT_TRUE(shown->informative.contains(mount.filePath("Keywords.txt")));
}
