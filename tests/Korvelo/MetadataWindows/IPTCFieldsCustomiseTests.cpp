/*
 * Exercises the mode in which the field layout is rearranged: arrows, menu entries, drops,
 * renames, box heights and file imports. Each action goes through an edit row or the IPTCFields
 * editor and ends up in the stored FieldLayout, kept apart for the Info and the Template kind;
 * tests read the result back from there or from another editor. The fixture stores one known
 * layout for both kinds before each test. Where a test processes events, it does so between an
 * action and reading its result.
 */
#include "Korvelo/MetadataWindows/FieldEditRow.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/ZipFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Item = FieldLayout::Item;
const FieldLayout::Kind info = FieldLayout::Kind::Info;
const FieldLayout::Kind templateKind = FieldLayout::Kind::Template;

// The ids of a column of the stored layout, hidden items and headings included, less the
// fields completed() adds.
QStringList column(FieldLayout::Kind kind, int c, const QStringList &of)
{
    QStringList ids;
    for (const Item &item : FieldLayout::current(kind).column(c))
        if (of.contains(item.id))
            ids.append(item.id);
    return ids;
}

struct Customising : testing::Test
{
    const QStringList ids{"group:Top", "Headline", "City", "Country", "group:Next", "Keywords", FieldIds::caption, "Event"};

    void SetUp() override
    {
        for (FieldLayout::Kind kind : {info, templateKind})
            FieldLayout::store(FieldLayout({{"group:Top", QStringLiteral("Top"), 0, true},
                                            {"Headline", {}, 0, true},
                                            {"City", {}, 0, false},
                                            {"Country", {}, 0, true},
                                            {"group:Next", {}, 0, true},
                                            {"Keywords", {}, 0, true},
                                            {FieldIds::caption, {}, 0, true},
                                            {"Event", {}, 1, true}}),
                               kind);
    }

    static std::unique_ptr<IPTCFields> customising(FieldLayout::Kind kind)
    {
        auto fields = std::make_unique<IPTCFields>(kind);
        fields->setEditing(true);
        return fields;
    }

    // Delivers a drag enter and then a drop at (5, 5) directly to the target, with the id of the
    // dragged field as plain text. No mouse is involved, and both events are handled before this
    // returns.
    static void drop(QWidget *target, const QString &text)
    {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Searches submenus too, depth first; an entry that opens one is compared by its own text
    // before its contents. The text must match exactly, and nullptr means that neither the menu
    // nor a submenu has it.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *each : menu->actions()) {
            if (each->text() == text)
                return each;
            if (each->menu())
                if (QAction *inner = action(each->menu(), text))
                    return inner;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(Customising, ArrowsAndMenuMoveWithinAndBetweenColumns)
{
    // Each row is one action and both columns as they should be afterwards. Moving Headline down,
    // for example, swaps it with City, giving group:Top, City, Headline, Country: the step counts
    // although City is hidden.
    const struct
    {
        const char *name;
        std::function<void(IPTCFields &)> act;
        QStringList left;
        QStringList right;
    } rows[] = {
        {"the last field down: nothing", [](IPTCFields &f) { f.editRow(FieldIds::caption)->downButton()->click(); },
         {"group:Top", "Headline", "City", "Country", "group:Next", "Keywords", FieldIds::caption}, {"Event"}},
        {"the first up: nothing", [](IPTCFields &f) { f.editRow("group:Top")->upButton()->click(); },
         {"group:Top", "Headline", "City", "Country", "group:Next", "Keywords", FieldIds::caption}, {"Event"}},
        {"down past a hidden field counts it", [](IPTCFields &f) { f.editRow("Headline")->downButton()->click(); },
         {"group:Top", "City", "Headline", "Country", "group:Next", "Keywords", FieldIds::caption}, {"Event"}},
        {"up past a heading ends the section above", [](IPTCFields &f) { f.editRow("Keywords")->upButton()->click(); },
         {"group:Top", "Headline", "City", "Country", "Keywords", "group:Next", FieldIds::caption}, {"Event"}},
        {"other column from the right ends the left",
         [](IPTCFields &f) { action(f.editRow("Event")->moreMenu(), "Move to Other Column")->trigger(); },
         {"group:Top", "Headline", "City", "Country", "group:Next", "Keywords", FieldIds::caption, "Event"}, {}},
        {"to the top", [](IPTCFields &f) { action(f.editRow("Country")->moreMenu(), "Move to Top")->trigger(); },
         {"Country", "group:Top", "Headline", "City", "group:Next", "Keywords", FieldIds::caption}, {"Event"}},
        {"dropped on a row of the other column", [](IPTCFields &f) { drop(f.editRow("Event"), "Headline"); },
         {"group:Top", "City", "Country", "group:Next", "Keywords", FieldIds::caption}, {"Headline", "Event"}},
        {"dropped on itself", [](IPTCFields &f) { drop(f.editRow("City"), "City"); },
         {"group:Top", "Headline", "City", "Country", "group:Next", "Keywords", FieldIds::caption}, {"Event"}},
    };
    for (const auto &row : rows) {
        // Puts the starting layout back, so that no row builds on the move of the one before. The
        // editor is made after that and starts from it.
        SetUp();
        auto fields = customising(info);
        row.act(*fields);
        QApplication::processEvents();
        EXPECT_EQ(column(info, 0, ids), row.left) << row.name;
        EXPECT_EQ(column(info, 1, ids), row.right) << row.name;
    }

    // An empty right column takes a field at the very end of the layout.
    auto fields = customising(info);
    // Event leaves first, which empties the right column; Headline then goes into it with no field
    // there to be placed after.
    action(fields->editRow("Event")->moreMenu(), "Move to Other Column")->trigger();
    action(fields->editRow("Headline")->moreMenu(), "Move to Other Column")->trigger();
    const FieldLayout stored = FieldLayout::current(info);
    const qsizetype at = std::find_if(stored.items.begin(), stored.items.end(),
                                      [](const Item &item) { return item.id == "Headline"; }) - stored.items.begin();
    EXPECT_EQ(stored.items[at].column, 1);
    EXPECT_EQ(column(info, 0, ids).last(), "Event");
}

TEST_F(Customising, RenamingAndBoxHeights)
{
    auto fields = customising(info);
    const auto rename = [&](const QString &id, const QString &text) {
        // askRename has to return while the dialog is still open, or the text could not be set
        // here.
        fields->askRename(id);
        QInputDialog *dialog = fields->renameDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(text);
        dialog->accept();
        QApplication::processEvents();
    };
    // Space around the title is trimmed, a tab included; a title with nothing left after that is
    // dropped altogether.
    rename("Headline", "\t Story  ");
    EXPECT_EQ(FieldLayout::current(info).item("Headline")->title, "Story");
    rename("Headline", "   ");
    EXPECT_EQ(FieldLayout::current(info).item("Headline")->title, std::nullopt) << "the id shows again";
    rename("group:Next", "After");
    EXPECT_EQ(FieldLayout::current(info).item("group:Next")->title, "After");

    FieldEditRow *captionRow = fields->editRow(FieldIds::caption);
    EXPECT_EQ(captionRow->previewHeight(), 62);
    // No row count is stored for the caption yet, so four lines is its default; choosing that
    // entry anyway writes the 4.
    EXPECT_TRUE(action(captionRow->moreMenu(), "4 lines")->isChecked());
    action(captionRow->moreMenu(), "4 lines")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(FieldLayout::current(info).item(FieldIds::caption)->rows, 4) << "stored explicitly";
    action(fields->editRow("City")->moreMenu(), "3 lines")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(fields->editRow("City")->previewHeight(), 52);
    EXPECT_EQ(action(fields->editRow("group:Top")->moreMenu(), "Box Height"), nullptr) << "headings have none";
}

TEST_F(Customising, BothWindowsFollowOneStoredLayoutAndFieldsDragAcross)
{
    auto infoFields = customising(info);
    auto first = customising(templateKind);
    // This editor isn't customising, so it shows only visible fields, and City gets its editor
    // once the first one unhides it.
    auto second = std::make_unique<IPTCFields>(templateKind);
    EXPECT_EQ(second->editor("City"), nullptr);
    first->editRow("City")->eyeButton()->click();
    QApplication::processEvents();
    EXPECT_NE(second->editor("City"), nullptr) << "the other template editor shows the field too";
    EXPECT_FALSE(FieldLayout::current(info).item("City")->visible) << "the Info layout is its own";

    // What a drag from the Info editor's handle carries, dropped on the template editor.
    std::unique_ptr<QMimeData> carried(infoFields->editRow("Event")->dragData());
    // Only the field id crosses over: the template layout moves its own Event from the right
    // column to just above Headline, and the Info layout keeps its Event.
    drop(first->editRow("Headline"), carried->text());
    QApplication::processEvents();
    EXPECT_EQ(column(templateKind, 0, ids).mid(0, 3), (QStringList{"group:Top", "Event", "Headline"}));
    EXPECT_EQ(column(info, 1, ids), QStringList{"Event"});
}

TEST_F(Customising, PMXImportsReportWhatTheyFound)
{
    QTemporaryDir folder;
    const QString infoOnly = folder.filePath("Agency.PMX");
    // The archive describes only the Info fields. It lists Wire Slug before Agency Code, and the
    // note names them in alphabetical order.
    ZipFixture::write(infoOnly,
                      {{"Prefs/Info.xml",
                        "<Prefs><CustomizedIPTCInfoSettings>"
                        "<Field_1 Identifier=\"Headline\" FieldName=\"Head\"/>"
                        "<Field_2 Identifier=\"Wire Slug\" FieldName=\"Slug\"/>"
                        "<Field_3 Identifier=\"Agency Code\" FieldName=\"Code\"/>"
                        "</CustomizedIPTCInfoSettings></Prefs>"}});
    const QString climbing = folder.filePath("Climbing.PMX");
    // The entry does hold the wanted element, but its path climbs out of the archive, so it counts
    // as no layout.
    ZipFixture::write(climbing, {{"../../escape.xml", "<CustomizedIPTCInfoSettings/>"}});
    const QString nothing = folder.filePath("Nothing.PMX");
    ZipFixture::write(nothing, {{"readme.txt", "hello"}});

    const FieldLayout templateBefore = FieldLayout::current(templateKind);
    auto fields = customising(templateKind);
    // Imported from a template editor, the settings still go to the Info layout; the template
    // layout stays as it was, both stored and shown.
    fields->importPMXFile(infoOnly);
    EXPECT_EQ(fields->importNote(), "Info layout imported. Not in Korvelo yet: Agency Code, Wire Slug.");
    EXPECT_EQ(FieldLayout::current(templateKind), templateBefore);
    EXPECT_EQ(fields->layout(), templateBefore);
    EXPECT_TRUE(FieldLayout::current(info).item("Headline")->visible);
    EXPECT_EQ(FieldLayout::current(info).item("Headline")->title, "Head");

    // A climbing path, an archive without settings and a file that was never written all end in
    // the same note and leave the stored Info layout alone.
    for (const QString &file : {climbing, nothing, folder.filePath("missing.PMX")}) {
        const FieldLayout infoBefore = FieldLayout::current(info);
        fields->importPMXFile(file);
        EXPECT_EQ(fields->importNote(), "That file has no Metadata (IPTC) layout in it.") << file.toStdString();
        EXPECT_EQ(FieldLayout::current(info), infoBefore);
    }
}
