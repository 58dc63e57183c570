/*
 * Checks the pictures drawn beside Guide Me's first questions, outside a project. The fixture
 * joins an organiser to a view: tests answer by clicking or by replacing the setup, then read the
 * picture back through the accessible names of its labels. Animations are not waited for; tests
 * set their current time and look at the result. The last two tests need no organiser, as they use
 * the card flow and the arrows directly.
 */
#include "Korvelo/FolderOrganiser/Sheet/IntroPicture.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/FolderOrganiser/Sheet/CardFlow.h"
#include "Korvelo/FolderOrganiser/Sheet/OrganiserView.h"
#include "Korvelo/FolderOrganiser/Sheet/PulsingArrows.h"
#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTreeWidget>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Cards = FO::Setup::Cards;

// Guide Me outside a project, where every question is asked, on a question's picture.
class IntroPictures : public testing::Test
{
protected:
    // The view has to be on show because the fade test asks isVisible(), which is false inside a
    // hidden window.
    void SetUp() override
    {
        view.show();
        button("Guide Me")->click();
    }

    template<typename Widget = QPushButton>
    QList<Widget *> controls(const QString &name)
    {
        return shownControls<Widget>(view, name);
    }
    // value(0) of an empty list is null, so a missing button reads as false in a condition.
    QPushButton *button(const QString &name) { return controls(name).value(0); }
    // Walks forward only, so the key must belong to the current question or a later one.
    void goTo(const QString &key)
    {
        while (o.currentKey() != key)
            button("Next")->click();
    }
    void change(const std::function<void(FO::Setup &)> &edit)
    {
        FO::Setup answers = o.setup();
        edit(answers);
        o.setSetup(answers);
    }

    // Order matters: the organiser refers to the settings and the view to both, so they are built
    // in this order and destroyed in reverse.
    Defaults settings;
    FO::Organiser o{settings};
    OrganiserView view{o, settings};
};

TEST_F(IntroPictures, theSourcesPictureFollowsTheAnswer)
{
    const struct
    {
        const char *answer;
        QString title;
        QString result;
        // How many photos the picture marks as chosen. Zero also means that no contact sheet is
        // drawn.
        int chosen;
    } sources[] = {
        {"Memory cards, every photo", "Your cards", "Every photo copied, then checked", 0},
        {"A drive or folder", "A drive or folder", "Every photo copied, then checked", 0},
        {"Both cards and drives", "Cards and drives", "Every photo copied, then checked", 0},
        {"Memory cards, only the ones I pick", "Your cards", "Only the photos you chose are copied", 3},
    };
    EXPECT_EQ(o.currentKey(), "cards");
    for (const auto &source : sources) {
        SCOPED_TRACE(source.answer);
        button(source.answer)->click();
        EXPECT_EQ(controls<QLabel>(source.title).size(), 1);
        EXPECT_EQ(controls<QLabel>(source.result).size(), 1);
        EXPECT_EQ(controls<QLabel>("Chosen photo").size(), source.chosen);
        EXPECT_EQ(bool(controls<QWidget>("Contact sheet").size()), source.chosen > 0);
        EXPECT_EQ(controls<PulsingArrows>("Arrows").size(), 1);
        EXPECT_TRUE(controls<QTreeWidget>("Main drive folders").isEmpty());
    }
}

TEST_F(IntroPictures, daysDrawFiveAtMostAndSayHowFarTheyGo)
{
    goTo("days");
    const struct
    {
        int days;
        int boxes;
        // Only whether this is empty is used; the label looked for is built from `days`.
        QString further;
    } cases[] = {{1, 1, {}}, {5, 5, {}}, {6, 5, "\u2026to Day 6"}, {14, 5, "\u2026to Day 14"}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.days);
        change([&each](FO::Setup &answers) { answers.days = each.days; });
        int boxes = 0;
        // Counts up to Day 14, the largest case, so a sixth box would be noticed. Names match
        // whole, so "Day 1" doesn't count "Day 10". For 6 days the count is 5, with "…to Day 6"
        // standing for the rest.
        for (int day = 1; day <= 14; ++day)
            boxes += int(controls<QLabel>(QStringLiteral("Day %1").arg(day)).size());
        EXPECT_EQ(boxes, each.boxes);
        EXPECT_EQ(controls<QLabel>("\u2026to Day " + QString::number(each.days)).size(), each.further.isEmpty() ? 0 : 1);
        EXPECT_EQ(controls<QLabel>("Explanation").value(0)->text().startsWith("One day"), each.days == 1);
    }
}

TEST_F(IntroPictures, theDestinationButtonChangesOnlyThePlaceShown)
{
    goTo("dest");
    // The computer's name as places show it, used as a prefix to tell a place on the computer from
    // one elsewhere.
    const QString computer = placeText("/");
    EXPECT_TRUE(o.mainPlace().startsWith(computer));
    EXPECT_TRUE(controls<QLabel>("Your computer").size());
    EXPECT_EQ(button("Choose where photos go\u2026")->accessibleDescription(), o.mainPlace());

    button("An external drive")->click();
    EXPECT_EQ(controls<QLabel>("External drive").size(), 1);
    // Choosing the kind of place doesn't choose a folder, so the button has none to describe until
    // one is picked.
    EXPECT_EQ(button("Choose where photos go\u2026")->accessibleDescription(), "Not chosen yet");

    IntroPicture *picture = view.findChild<IntroPicture *>();
    std::optional<QString> chosen;
    // Replaces the folder panel. It captures `chosen` by reference, so setting that variable later
    // changes what the next click receives; nullopt stands for a cancelled panel.
    picture->chooseFolder = [&chosen] { return chosen; };
    const FO::Setup answers = o.setup();
    button("Choose where photos go\u2026")->click();
    EXPECT_TRUE(o.mainPlace().startsWith(computer)) << "a cancelled panel changes nothing";
    chosen = "Work SSD \u203A Jobs";
    button("Choose where photos go\u2026")->click();
    EXPECT_EQ(o.mainPlace(), *chosen);
    EXPECT_EQ(button("Choose where photos go\u2026")->accessibleDescription(), *chosen);
    // The chosen place is kept outside the setup, so the answers must still equal the copy taken
    // before the clicks.
    EXPECT_EQ(o.setup(), answers);
}

TEST_F(IntroPictures, aNewQuestionsPictureFadesInAndAChangedAnswerRedrawsAtOnce)
{
    // A page counts as fading while it carries a graphics effect. The page is looked up on each
    // call, since a changed answer may have replaced it.
    auto fading = [this] {
        const QWidget *page = controls<QLabel>("Explanation").value(0)->parentWidget();
        return page->graphicsEffect() != nullptr;
    };
    goTo("dest");
    EXPECT_TRUE(fading());
    button("An external drive")->click();
    EXPECT_FALSE(fading());
}

// The old question's picture fades out over 0.15 seconds, then goes.
TEST_F(IntroPictures, theOldQuestionsPictureFadesOutThenGoes)
{
    goTo("dest");
    auto *fade = view.findChild<QPropertyAnimation *>("Fade out");
    ASSERT_TRUE(fade);
    // The animation is a child of the page it fades. QPointer turns null when that page is
    // deleted, which the last check depends on.
    QPointer<QWidget> old = qobject_cast<QWidget *>(fade->parent());
    ASSERT_TRUE(old);
    EXPECT_EQ(fade->duration(), 150);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(old->graphicsEffect());
    ASSERT_TRUE(effect);
    // Setting the time by hand steps through the fade without waiting: 0 is fully opaque, and 150
    // equals the duration, so it is the end.
    fade->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
    EXPECT_TRUE(old->isVisible());
    fade->setCurrentTime(150);
    EXPECT_FALSE(old && old->isVisible());
    // Objects given to deleteLater() go when a DeferredDelete event is handled. No event loop runs
    // here, so those events are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}

// Every picture draws its things with the program's own symbols, each in one colour, on a
// desktop without any icon theme.
TEST_F(IntroPictures, picturesDrawTheirOwnSymbolsWithoutAnIconTheme)
{
    // The icon theme belongs to the whole process, so its name and paths are saved here and put
    // back at the end for the tests that follow.
    const QString themeName = QIcon::themeName();
    const QStringList themePaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName({});
    const QStringList symbolNames = {"sdcard.fill",   "externaldrive.fill", "internaldrive.fill",
                                     "laptopcomputer", "person.crop.circle.fill", "calendar",
                                     "camera.fill",   "folder.fill",        "arrow.down"};
    QSet<QString> drawn;
    button("Memory cards, only the ones I pick")->click();
    for (const QString key : {"cards", "dest", "backup", "team", "days", "names"}) {
        // Stops after 20 clicks at most; the assertion below then tells whether the question was
        // reached.
        for (int step = 0; step < 20 && o.currentKey() != key; ++step)
            button("Next")->click();
        ASSERT_EQ(o.currentKey(), key);
        for (const QString &name : symbolNames) {
            for (QLabel *label : controls<QLabel>(name)) {
                SCOPED_TRACE((key + " " + name).toStdString());
                // ARGB32 keeps colour apart from opacity, so the alpha can be read and equal
                // pixels compared directly.
                const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
                ASSERT_FALSE(image.isNull());
                // The symbol's body is its most opaque pixels (a secondary colour is partly
                // transparent); only its smoothed edges may differ from it.
                int bodyAlpha = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        bodyAlpha = std::max(bodyAlpha, qAlpha(image.pixel(x, y)));
                std::optional<QRgb> colour;
                int body = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QRgb pixel = image.pixel(x, y);
                        if (qAlpha(pixel) < bodyAlpha)
                            continue;
                        ++body;
                        if (!colour)
                            colour = pixel;
                        EXPECT_EQ(pixel, *colour) << "one colour: " << x << "," << y;
                    }
                // More than an eighth of the picture must be solid, so 72 pixels would be too few
                // for a 24 by 24 symbol. This catches a drawing that is little more than edges.
                EXPECT_GT(body, image.width() * image.height() / 8);
                drawn.insert(name);
            }
        }
    }
    QIcon::setThemeSearchPaths(themePaths);
    QIcon::setThemeName(themeName);
    // A symbol that never appears gives the inner loop no labels and would pass unnoticed, so the
    // names met on the six pages are compared with the full list.
    EXPECT_EQ(drawn, QSet<QString>(symbolNames.begin(), symbolNames.end()));
}

// The arrows and the computer's drive slide 20 points towards the drive and back.
TEST(CardFlowPicture, theDriveGlidesWithThePulse)
{
    CardFlow flow(Cards::all);
    flow.resize(600, 500);
    flow.show();
    QLabel *drive = nullptr;
    for (QLabel *label : flow.findChildren<QLabel *>())
        if (label->accessibleName() == "internaldrive.fill")
            drive = label;
    ASSERT_TRUE(drive);
    auto *pulse = flow.findChild<QVariantAnimation *>();
    ASSERT_TRUE(pulse);
    // Sets the pulse to a given time and measures the drive against the whole flow, so a move made
    // by a parent widget counts as well.
    const auto driveAt = [&](int milliseconds) {
        pulse->setCurrentTime(milliseconds);
        return drive->mapTo(&flow, QPoint()).x();
    };
    const int resting = driveAt(0);
    EXPECT_EQ(driveAt(900), resting + 20);
    EXPECT_EQ(driveAt(1800), resting);
}

// opacity() takes the chevron's index and the phase from 0 to 1, so it can be checked without a
// running animation. Bright is 1.0 and dim is 0.3: at phase 0 the first is bright and the third
// dim, at phase 1 the reverse, and at 0.5 the middle one is dim.
TEST(PulsingArrowsPulse, theBrightChevronTravelsFromTheFirstToTheThird)
{
    EXPECT_DOUBLE_EQ(PulsingArrows::opacity(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(PulsingArrows::opacity(2, 0), 0.3);
    EXPECT_DOUBLE_EQ(PulsingArrows::opacity(0, 1), 0.3);
    EXPECT_DOUBLE_EQ(PulsingArrows::opacity(2, 1), 1.0);
    EXPECT_DOUBLE_EQ(PulsingArrows::opacity(1, 0.5), 0.3);
}

} // namespace
