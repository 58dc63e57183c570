/*
 * Checks that the wedding step lists the card folders the model has planned, in place of its
 * explanation, and keeps the list right when a folder is unticked and after a run. The cards are
 * folders of JPEGs, joined in the last test by a small mounted volume. The fixture makes a wedding
 * project with one shoot and reads the folder names back from the step's labels. Three tests look
 * at the step by itself, while the last takes the whole wizard through a run and also reads its
 * footer.
 */
#include "Korvelo/IngestWindow/Wizard/WeddingCardsStep.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestWindow/Wizard/BatchStep.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QApplication>
#include <QLabel>

namespace {

class WeddingCardsTest : public RunFixture
{
protected:
    // A wedding season with one shoot, on the day the cards were shot.
    Project wedding()
    {
        Project p = project("Wedding");
        p.wedding = true;
        Project::Shoot shoot;
        shoot.id = QUuid::createUuid();
        shoot.date = p.firstDay;
        shoot.clients = "Mia & Leo";
        shoot.kind = "Wedding";
        p.shoots = QList<Project::Shoot>{shoot};
        // Saved after the shoot has been added, so the stored project agrees with the one
        // returned.
        p.save();
        return p;
    }

    // Reads fullText(), since text() may already be shortened to fit. findChildren follows the
    // order of the child widgets, so comparing the result also checks the order of the cards.
    static QStringList names(const QWidget &step)
    {
        QStringList shown;
        for (const ElidedLabel *label : step.findChildren<ElidedLabel *>())
            shown.append(label->fullText());
        return shown;
    }

    // Takes the first QLabel that findChild meets, so the explanation has to stay ahead of the
    // step's other labels.
    static QLabel *explanation(const QWidget &step) { return step.findChild<QLabel *>(); }

    // A hidden label does not count, but the widget itself need not be on screen, which lets the
    // tests ask this of a step that was never shown.
    static bool anyLabelSays(const QWidget &widget, const QString &part)
    {
        for (const QLabel *label : widget.findChildren<QLabel *>())
            if (label->text().contains(part) && label->isVisibleTo(&widget))
                return true;
        return false;
    }
};

} // namespace

TEST_F(WeddingCardsTest, aCountReadsInTheUsersLocale)
{
    // The comma in 1,250 comes from the locale, so the last row holds where thousands are grouped
    // that way.
    const struct
    {
        int photos;
        const char *text;
    } cases[] = {{0, "0 photos"}, {1, "1 photo"}, {2, "2 photos"}, {1250, "1,250 photos"}};
    for (const auto &c : cases)
        EXPECT_EQ(WeddingCardsStep::photoCount(c.photos), c.text);
}

TEST_F(WeddingCardsTest, eachCardFolderShowsWithItsCountInPlaceOfTheExplanation)
{
    IngestModel model;
    model.setProject(wedding());
    QWidget card; // the step's card in the wizard
    // The step belongs to its parent, which deletes it. As locals go in reverse order, the card
    // and its step are gone before the model they were given.
    WeddingCardsStep &step = *new WeddingCardsStep(model, &card);
    EXPECT_TRUE(explanation(step)->isVisibleTo(&step));
    EXPECT_TRUE(explanation(step)->text().startsWith("Each card gets its own folder in the wedding: Card 1 - "));
    EXPECT_TRUE(explanation(step)->text().endsWith(
        "… (named for whose camera it was) with the card's own folders inside. Insert the cards."));

    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 10:00:01"})}));
    const auto &cards = model.shownWeddingCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(explanation(step)->isVisibleTo(&step));
    EXPECT_EQ(names(step), QStringList{cards.first().folder});
    EXPECT_TRUE(anyLabelSays(step, "2 photos"));

    model.setProject(project());
    EXPECT_TRUE(step.isHidden()) << "an event project has the batch step instead";
}

TEST_F(WeddingCardsTest, aLongFolderNameKeepsItsEnd)
{
    IngestModel model;
    model.setProject(wedding());
    QWidget card;
    WeddingCardsStep &step = *new WeddingCardsStep(model, &card);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    // The label can be cut once the layout has given it its width, so the step is narrowed, shown
    // and its pending events handled before the text is read.
    step.setFixedWidth(160);
    card.show();
    QApplication::processEvents();
    const ElidedLabel *name = step.findChild<ElidedLabel *>();
    ASSERT_TRUE(name);
    const QString folder = model.shownWeddingCards().first().folder;
    EXPECT_TRUE(name->text().startsWith("…")) << name->text().toStdString();
    // mid(1) takes off the ellipsis; what remains must be the folder name's true end, letter for
    // letter.
    EXPECT_TRUE(folder.endsWith(name->text().mid(1))) << name->text().toStdString();
}

TEST_F(WeddingCardsTest, anUntickedCardFolderStaysOnTheCardAndTheFooterSaysHowMany)
{
    TmpfsMount card(16'000'000);
    // Where the volume cannot be mounted the test is skipped with the reason, not failed.
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    // Three photos here and two on the second card, so the count alone tells the two folders apart
    // further down.
    fillCard(card.path(), 3);
    shots("SECOND/DCIM/100CANON", {"2024:06:14 11:00:00", "2024:06:14 11:00:01"});
    const QString second = m_base + "/SECOND";
    IngestModel model;
    model.setProject(wedding());
    IngestWizardView wizard(model);
    EXPECT_EQ(wizard.steps().at(2)->title(), "Card folders");
    EXPECT_TRUE(wizard.findChild<BatchStep *>()->isHidden());
    ASSERT_TRUE(readAndPlanned(model, {card.path(), second}));
    // Folder names include whose camera it was, so they are read after the owners have been named.
    ASSERT_TRUE(ownersNamed(model));
    // A copy, so the iterators into it stay valid and both cards can still be looked up after the
    // model has planned again.
    const auto cards = model.shownWeddingCards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(names(*wizard.findChild<WeddingCardsStep *>()), (QStringList{cards[0].folder, cards[1].folder}));
    const auto unticked = std::find_if(cards.cbegin(), cards.cend(), [](const auto &c) { return c.photos == 2; });
    ASSERT_NE(unticked, cards.cend());
    // The step shows the levels parted by " › ", while setFolder and the tree's rows use paths
    // with slashes.
    const QString folder = QString(unticked->folder).replace(" › ", "/");

    // Drops the last part of the path: "A/B/C" becomes "A/B", the folder that holds both card
    // folders.
    const QString shoot = folder.section('/', 0, -2);
    model.setFolder(shoot, false);
    ASSERT_TRUE(settled(model));
    int under = 0;
    for (const FolderTree::Row &row : model.shownTree().rows)
        if (row.path.startsWith(shoot + "/")) {
            ++under;
            EXPECT_TRUE(row.leftOut && !row.ownBox) << "its box is disabled: " << row.path.toStdString();
        }
    EXPECT_EQ(under, 2) << "both card folders stand under the shoot";
    // Undoes the first experiment, so that below just one card folder is left out. The next wait
    // covers both changes.
    model.setFolder(shoot, true);

    model.setFolder(folder, false);
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.leftOutPhotos().value(second), IngestCount{2});
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    ASSERT_EQ(model.runner().leftOnCards().size(), 1);
    EXPECT_EQ(model.runner().leftOnCards().first().count, IngestCount{2});
    EXPECT_TRUE(anyLabelSays(*wizard.footer(), "2 photos were left on ")) << "the footer's left-on-card line";
    // The folder that received its three photos is still listed after the run; the unticked one is
    // gone.
    const auto kept = std::find_if(cards.cbegin(), cards.cend(), [](const auto &c) { return c.photos == 3; });
    EXPECT_EQ(names(*wizard.findChild<WeddingCardsStep *>()), QStringList{kept->folder}) << "the run's card folder";
}
