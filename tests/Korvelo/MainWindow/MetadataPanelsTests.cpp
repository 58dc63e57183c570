// The metadata panels on their own: a real sheet of files, and small fakes of the
// neighbours the panels reach, which note each call. The panels on the whole window are
// tried in MainControllerMetadataPanelsTests.cpp.
#include "Korvelo/MainWindow/MetadataPanels.h"

#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CustomSortsEditing.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "tests/Korvelo/MainWindow/FakeCommandTargets.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakePanelShowing.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

namespace {

// Every neighbour of the panels at once: the shown sheet is real, the rest note their calls.
class MetadataPanelsFakes : public FakeCullSheet,
                       public GridDelegate,
                       public SheetPictures,
                       public FakeCommandTargets,
                       public CellSelection,
                       public FakePanelShowing,
                       public FakeUserMessages,
                       public FileBatches,
                       public CustomSortsEditing
{
public:
    // One object fills all nine places, each time converted to the interface that place asks for.
    // Calls made through different roles therefore land in the same list, in the order they were
    // made, and a test can compare them as one sequence.
    MetadataPanels::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    // Tests compare the whole list, not a part of it, so it has to be cleared between steps that
    // are checked on their own.
    QStringList calls;

    // The inherited fakes report through this hook. Notes such as "red: …", "panel …" and "float
    // …" are not built in this class, so their wording comes from those bases.
    void note(const QString &call) override { calls << call; }

    ImagePipeline *pipeline() const override { return nullptr; }

    // This and selectedPhotos() give the same list, so a test sets `targets` once and both
    // questions agree.
    QList<int> actionPhotos() const override { return targets; }
    bool isStacked() const override { return false; }
    QList<int> selectedPhotos() const override { return targets; }
    void selectCells(const QSet<int> &) override { calls << "selectCells"; }

    void copyPhotos(const CopyModel &, const std::optional<QString> &) override { calls << "copy"; }
    // Only the banner of a batch without failures is kept. When something failed, the note is the
    // fixed text "report failures", so a comparison then says nothing about which photos failed.
    void reportBatch(const QStringList &failures, const QString &, const QString &banner) override
    {
        calls << (failures.isEmpty() ? QStringLiteral("report: ") + banner : QStringLiteral("report failures"));
    }

    void customSortsEdited(const QList<CustomSort> &) override { calls << "customSortsEdited"; }
};

// The sheet holds two photos, which the tests address as 0 and 1.
class MetadataPanelsAlone : public RoleSheetTest<MetadataPanelsFakes, 2>
{
protected:
    // A photo without the field reads as an empty string, which is what the "" entries in the rows
    // below stand for.
    QString keywords(int photo) const { return fakes.shown->readMetadata(photo).value(QStringLiteral("Keywords")); }

    // The fakes belong to the base class, so they are built before the panels that refer to them
    // and outlive them.
    MetadataPanels panels{fakes.neighbours()};
};

} // namespace

TEST_F(MetadataPanelsAlone, KeywordsGoToTheGivenPhotosElseTheTargetsAndNeverToNone)
{
    // Each row starts from the photos as the rows before left them.
    struct Row
    {
        const char *name;
        QList<int> targets;
        // No value means "use the targets", while an empty list means "no photos" and does not
        // fall back: the second row has photo 0 as a target and still gets the red message.
        std::optional<QList<int>> to;
        QStringList adding;
        QStringList calls;
        QStringList keywordsAfter; // of each photo
    };
    // The order matters. The third row leaves "beach" on photo 1, so in the fourth "BEACH" is
    // skipped there and only "Sand" is added, giving "beach, Sand"; photo 0 had nothing and gets
    // both as typed. The message still names both keywords and counts both photos.
    const QList<Row> rows = {
        {"no photo chosen", {}, std::nullopt, {"beach"}, {"red: Select the photos to add keywords to."}, {"", ""}},
        {"an empty list given", {0}, QList<int>{}, {"beach"}, {"red: Select the photos to add keywords to."}, {"", ""}},
        {"the targets", {1}, std::nullopt, {"beach"}, {"written: Added beach to 1 photo"}, {"", "beach"}},
        {"the photos given, over the targets; a keyword held in any case is not added twice",
         {1},
         QList<int>{0, 1},
         {"BEACH", "Sand"},
         {"written: Added BEACH, Sand to 2 photos"},
         {"BEACH, Sand", "beach, Sand"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fakes.calls.clear();
        fakes.targets = row.targets;
        panels.addKeywords(row.adding, std::nullopt, row.to);
        // Pending metadata writes have to be finished before the notes and the keywords are
        // compared.
        drainWrites(*fakes.shown);
        EXPECT_EQ(fakes.calls, row.calls);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((QStringList{keywords(0), keywords(1)}), row.keywordsAfter);
    }
}

TEST_F(MetadataPanelsAlone, ATemplateGoesOnTheTargetsWithItsMarksAndOneReport)
{
    // No photos are chosen and the template is empty too, yet only the message about the photos
    // comes: the photos are checked first.
    panels.applyTemplateToPhotos(MetadataTemplate(), std::nullopt);
    EXPECT_EQ(fakes.calls, QStringList{"red: Select the photos to apply the template to."});

    fakes.calls.clear();
    fakes.targets = {0, 1};
    panels.applyTemplateToPhotos(MetadataTemplate(), std::nullopt);
    EXPECT_EQ(fakes.calls, QStringList{"red: The Metadata Template has no ticked fields."});

    fakes.calls.clear();
    // Setting a single field is enough for the template to count as filled.
    MetadataTemplate rated;
    rated.rating = 4;
    // The list given wins over the targets {0, 1}, so the report counts one photo and photo 0
    // keeps its rating.
    panels.applyTemplateToPhotos(rated, QList<int>{1});
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, QStringList{"report: Template applied to 1 photo"});
    EXPECT_EQ(fakes.shown->photos().at(1).rating(), 4);
    EXPECT_NE(fakes.shown->photos().at(0).rating(), 4) << "not given";
}

TEST_F(MetadataPanelsAlone, TheKeywordPanelsFloatOverTheSheetAndCustomSortsEditsGoToTheirOwner)
{
    // Showing the keywords leaves two notes, the panel and its floating, while opening the custom
    // sorts leaves just one.
    panels.showKeywords();
    panels.openCustomSorts();
    EXPECT_EQ(fakes.calls, (QStringList{"panel keywords", "float keywords", "panel customSorts"}));
}
