/*
 * Tests the Info window through its own controls: buttons, fields, pickers, the photo's divider,
 * shortcuts and menus. openView builds a model on the fixture's library, an InfoView on that model
 * and a hosted window around the view, and the helpers then press, type, pick and drag as a user
 * would. What the user sees is checked on the widgets, and what was saved is checked in the
 * sidecars after the queued writes. The window must go before the model, and the model before the
 * library, so teardown and reopening keep to that order.
 */
#include "tests/Korvelo/MetadataWindows/InfoSheet.h"

#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/MetadataWindows/CullPrefsRow.h"
#include "Korvelo/MetadataWindows/Info/InfoPhotoImage.h"
#include "Korvelo/MetadataWindows/Info/InfoView.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/Info/PhotoDivider.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Adds a window to the three-photo fixture. makePhotos or openWatched must run first, since
// openView builds its model from the library.
class InfoViewTest : public InfoSheetTest
{
protected:
    void TearDown() override
    {
        // The view inside the window was built on the model by reference, so the window goes
        // first. The base class then lets go of the library.
        window.reset();
        model.reset();
        InfoSheetTest::TearDown();
    }

    // The window on the sheet's photos as the main window opens it, `width` wide and 720
    // high, shown.
    void openView(int width = 1080, QList<int> positions = {})
    {
        // Closes a window left from an earlier call, because the next line destroys the model that
        // its view refers to.
        window.reset();
        model = openModel(positions);
        // Counts the requests to close, so a test can tell a closing button or shortcut from one
        // that keeps the window.
        view = new InfoView(*model, [this] {
            ++closes;
            window->close();
        });
        window = std::make_unique<HostedWindow>(QStringLiteral("Metadata (IPTC) Info"), QSize(width, 720),
                                                QStringLiteral("KVInfo"), view);
        window->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Finds the button by its full title, which for some carries the number of photos, as in "Save
    // to All 3". The assertion leaves this helper, not the test that called it.
    void press(const QString &title)
    {
        MacButton *button = view->button(title);
        ASSERT_NE(button, nullptr) << qPrintable(title);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Types into a field as a user does: focus, then keys.
    void type(const QString &field, const QString &text)
    {
        QWidget *editor = view->fields()->editor(field);
        ASSERT_NE(editor, nullptr) << qPrintable(field);
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // Selects the text and deletes it with a key, so the field sees an edit by the user and not a
    // value set from code.
    void emptyLine(const QString &field)
    {
        auto *line = qobject_cast<QLineEdit *>(view->fields()->editor(field));
        ASSERT_NE(line, nullptr) << qPrintable(field);
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
    }

    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    static void pick(QComboBox *picker, int item)
    {
        picker->setCurrentIndex(item);
        emit picker->activated(item);
    }

    // A drag of the divider by `distance` points, as the mouse does it.
    static void drag(PhotoDivider *divider, int distance)
    {
        const QPoint start(5, 100);
        // Kept in screen coordinates: the divider moves during the drag, so its own coordinates
        // shift under the mouse and are worked out anew for each event.
        const QPointF origin = divider->mapToGlobal(QPointF(start));
        QTest::mousePress(divider, Qt::LeftButton, {}, start);
        // The handle moves with the photo's edge; the mouse moves over the screen.
        for (const int step : {distance / 2, distance}) {
            const QPointF global = origin + QPointF(step, 0);
            QMouseEvent move(QEvent::MouseMove, divider->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(divider, &move);
        }
        // Released where the last move ended, so the release adds no distance.
        QMouseEvent release(QEvent::MouseButtonRelease, divider->mapFromGlobal(origin + QPointF(distance, 0)),
                            origin + QPointF(distance, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &release);
    }

    // Declared before the window, so even without TearDown the window would be destroyed first.
    std::unique_ptr<InfoModel> model;
    std::unique_ptr<HostedWindow> window;
    InfoView *view = nullptr;
    int closes = 0;
};

TEST_F(InfoViewTest, SaveAndNextWritesOnlyTheTypedCaptionAndAnEmptiedFieldIsRemoved)
{
    makePhotos({{"IMG_2", {{FieldIds::headline, "Old"}, {"City", "York"}}}});
    openView();
    EXPECT_EQ(view->positionLabel()->text(), "1 of 3");
    EXPECT_NE(view->button("Save to All 3"), nullptr);
    // The whole set of values is kept, so the comparison after the save also catches a field
    // written by mistake.
    const IPTC::Values before = valuesOf("IMG_1");

    type(FieldIds::caption, "First dance");
    press("Save & Next ▶");
    IPTC::Values expected = before;
    expected.insert(FieldIds::caption, "First dance");
    EXPECT_EQ(valuesOf("IMG_1"), expected);
    EXPECT_EQ(cullOf("IMG_1"), (XMP::Fields{3, 2, true}));
    // Stepping reports the next photo once, by its index in the library.
    EXPECT_EQ(shown, QList<int>{indexOf(*library, "IMG_2.CR3")});
    EXPECT_EQ(view->positionLabel()->text(), "2 of 3");

    // Read before the edit: the expected result is the same values without the headline, with City
    // still there.
    IPTC::Values second = valuesOf("IMG_2");
    emptyLine(FieldIds::headline);
    press("Save & Next ▶");
    second.remove(FieldIds::headline);
    EXPECT_EQ(valuesOf("IMG_2"), second);
}

TEST_F(InfoViewTest, LeaveAloneKeepsThreeStarsAndSaveToAllKeepsEachPhotosClassAndTag)
{
    makePhotos();
    openView();
    // Item 0 is "Leave alone". The stars follow one item behind their number: item 4 is three
    // stars, item 6 is five.
    pick(view->cullRow()->ratingPicker(), 0);
    EXPECT_EQ(view->cullRow()->ratingPicker()->currentText(), "Leave alone");
    EXPECT_FALSE(model->hasChanges());
    type(FieldIds::caption, "Rings");
    press("Save & Next ▶");
    EXPECT_EQ(cullOf("IMG_1").rating, 3);

    pick(view->cullRow()->ratingPicker(), 6); // five stars
    press("Save to All 3");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(cullOf("IMG_1"), (XMP::Fields{5, 2, true}));
    EXPECT_EQ(cullOf("IMG_2"), (XMP::Fields{5, 4, false}));
    EXPECT_EQ(cullOf("IMG_3"), (XMP::Fields{5, 0, true}));
}

// Picking the value the shown photo already has is still the user's choice for the run:
// each other photo gets it where its own differs, and the shown photo's files stay as they are.
TEST_F(InfoViewTest, SaveToAllWritesAPickTheShownPhotoAlreadyHasToEveryOtherPhoto)
{
    makePhotos();
    openView();
    // Compared byte for byte at the end, which shows that the shown photo's file was not even
    // rewritten with equal values.
    const QByteArray shownSidecar = TestFiles::contents(xmpOf("IMG_1"));
    // The rows build on one another. IMG_2 starts at 1 star, class 4, untagged and goes to 3/4,
    // then 3/2, then tagged. IMG_3 starts at 2 stars, class 0, tagged, so the last row changes
    // nothing on it.
    const struct
    {
        const char *name;
        QComboBox *picker;
        int item;
        XMP::Fields second;
        XMP::Fields third;
    } picks[] = {
        {"three stars", view->cullRow()->ratingPicker(), 4, {3, 4, false}, {3, 0, true}},
        {"colour class 2", view->cullRow()->colorClassPicker(), 3, {3, 2, false}, {3, 2, true}},
        {"tagged", view->cullRow()->tagPicker(), 1, {3, 2, true}, {3, 2, true}},
    };
    for (const auto &row : picks) {
        pick(row.picker, row.item);
        press("Save to All 3");
        EXPECT_EQ(cullOf("IMG_2"), row.second) << row.name;
        EXPECT_EQ(cullOf("IMG_3"), row.third) << row.name;
    }
    EXPECT_EQ(alerts.size(), 3);
    EXPECT_EQ(TestFiles::contents(xmpOf("IMG_1")), shownSidecar);
    // The earlier saves used up the picks, so this press finds nothing to do: it beeps and asks no
    // fourth question.
    press("Save to All 3");
    EXPECT_EQ(beeps, 1) << "a pick counts once";
}

// Whatever fills a field (a Preset-Snapshot, the template, typing, a paste) and whatever
// picks a cull value, each photo gets that value where its own differs, though the shown
// photo has it already; the shown photo's own file stays as it is.
TEST_F(InfoViewTest, SaveToAllWritesWhatTheShownPhotoAlreadyHasToEveryPhotoThatLacksIt)
{
    // IMG_1 already has all the values the rows below fill in, IMG_2 has just another caption, and
    // IMG_3 has none of them.
    makePhotos({{"IMG_1",
                 {{FieldIds::caption, "Vows"}, {FieldIds::headline, "Reception"}, {"City", "York"}, {"Credit", "Studio"}}},
                {"IMG_2", {{FieldIds::caption, "Cake"}}}});
    MetadataTemplate preset;
    preset.values = {{FieldIds::caption, "Vows"}};
    preset.apply = {FieldIds::caption};
    // The same three stars IMG_1 has, so the rating too can be seen to arrive on the other photos.
    preset.rating = 3;
    Snapshots::save(preset.toJson(), "Vows", Snapshots::Kind::MetadataTemplate);
    MetadataTemplate stamp;
    stamp.values = {{FieldIds::headline, "Reception"}};
    stamp.apply = {FieldIds::headline};
    MetadataTemplate::setGlobal(stamp);
    openView();
    const QByteArray shownSidecar = TestFiles::contents(xmpOf("IMG_1"));
    const struct
    {
        const char *name;
        std::function<void()> fill;
        QString field;
        QString text;
    } rows[] = {
        {"a Preset-Snapshot", [this] { view->findChild<SnapshotMenu *>()->pick("Vows"); }, FieldIds::caption, "Vows"},
        {"the template", [this] { press("Apply Template"); }, FieldIds::headline, "Reception"},
        {"typed again",
         [this] {
             // Ends with the text the photo started with. The typing still counts as a choice,
             // although the value is the same.
             emptyLine("City");
             type("City", "York");
         },
         "City", "York"},
        {"a paste of its own fields",
         [this] {
             // The paste brings in every copied field. Credit is checked because no earlier row
             // has written it to the other photos.
             press("Copy");
             press("Paste");
         },
         "Credit", "Studio"},
    };
    for (const auto &row : rows) {
        row.fill();
        press("Save to All 3");
        for (const QString stem : {"IMG_2", "IMG_3"})
            EXPECT_EQ(valuesOf(stem).value(row.field), row.text) << row.name << " " << qPrintable(stem);
    }
    // One question for each row and no beep: every fill was taken as something to save.
    EXPECT_EQ(alerts.size(), 4);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(cullOf("IMG_2").rating, 3) << "the snapshot's stars";
    EXPECT_EQ(cullOf("IMG_3").rating, 3) << "the snapshot's stars";
    EXPECT_EQ(TestFiles::contents(xmpOf("IMG_1")), shownSidecar);
    // The template outlives the test, so an empty one is put back.
    MetadataTemplate::store(MetadataTemplate(), MetadataTemplate::key);
}

// A template that adds to a caption or a list adds to each photo's own on Save to All,
// never gives every photo the shown photo's; a field typed over afterwards is the typed text.
TEST_F(InfoViewTest, SaveToAllAfterTheTemplateAddsToEachPhotosOwnValues)
{
    makePhotos({{"IMG_1", {{FieldIds::caption, "Vows"}, {FieldIds::keywords, "bride"}, {"City", "York"}}},
                {"IMG_2", {{FieldIds::caption, "Cake"}, {FieldIds::keywords, "cake"}, {"City", "Leeds"}}}});
    MetadataTemplate stamp;
    stamp.values = {{FieldIds::caption, "at the Smith wedding"}, {FieldIds::keywords, "wedding"}, {"City", "Bath"}};
    stamp.apply = {FieldIds::caption, FieldIds::keywords, "City"};
    // Keywords are added to and City is replaced; the caption has a mode of its own for adding.
    stamp.append = {FieldIds::keywords};
    stamp.captionMode = MetadataTemplate::CaptionMode::append;
    MetadataTemplate::setGlobal(stamp);
    openView();
    press("Apply Template");
    // The template has just put Bath in the shown City. Typing over it makes Hull a plain value
    // for all three photos.
    emptyLine("City");
    type("City", "Hull");
    press("Save to All 3");

    // Captions are joined with a space and keywords with a comma and a space. IMG_3 has neither,
    // so it gets the template's text with no separator in front.
    const struct
    {
        const char *stem;
        QString caption;
        QString keywords;
    } rows[] = {
        {"IMG_1", "Vows at the Smith wedding", "bride, wedding"},
        {"IMG_2", "Cake at the Smith wedding", "cake, wedding"},
        {"IMG_3", "at the Smith wedding", "wedding"},
    };
    for (const auto &row : rows) {
        const IPTC::Values values = valuesOf(row.stem);
        EXPECT_EQ(values.value(FieldIds::caption), row.caption) << row.stem;
        EXPECT_EQ(values.value(FieldIds::keywords), row.keywords) << row.stem;
        EXPECT_EQ(values.value("City"), "Hull") << row.stem;
    }
    MetadataTemplate::store(MetadataTemplate(), MetadataTemplate::key);
}

// A paste replaces the photo's fields as a whole but leaves its cull values alone, and nothing is
// written until a save.
TEST_F(InfoViewTest, CopyNextPasteCancelLeavesTheSecondFileUntouched)
{
    makePhotos({{"IMG_1", {{FieldIds::caption, "Toast"}, {FieldIds::headline, "Reception"}}}, {"IMG_2", {{"City", "York"}}}});
    openView();
    press("Copy");
    press("Next");
    const QByteArray second = TestFiles::contents(xmpOf("IMG_2"));
    press("Paste");
    EXPECT_EQ(model->values(), valuesOf("IMG_1"));
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(view->fields()->editor(FieldIds::caption))->toPlainText(), "Toast");
    // York is gone from the field because the copied photo had no City.
    EXPECT_EQ(qobject_cast<QLineEdit *>(view->fields()->editor("City"))->text(), "");
    // The stars, class and tag are still IMG_2's own, not those of the photo copied from.
    EXPECT_EQ(model->cull(), (CullChoice{1, 4, false}));
    press("Cancel");
    EXPECT_EQ(closes, 1);
    // Waits before comparing, so a write queued by mistake would show up in the file.
    library->waitForWrites();
    EXPECT_EQ(TestFiles::contents(xmpOf("IMG_2")), second);
}

TEST_F(InfoViewTest, ASnapshotTakenOnTheSheetPastesHere)
{
    makePhotos({{"IMG_3", {{FieldIds::headline, "From the sheet"}}}});
    // What the sheet's take-snapshot command keeps: the photo's fields.
    InfoModel::clipboard() = library->readMetadata(indexOf(*library, "IMG_3.CR3"));
    openView();
    press("Paste");
    EXPECT_EQ(qobject_cast<QLineEdit *>(view->fields()->editor(FieldIds::headline))->text(), "From the sheet");
    // Pasted values count as unsaved changes of the shown photo.
    EXPECT_TRUE(model->hasChanges());
}

// With no width stored, the photo takes what the fields leave over. At 1080 and 1400 the fields
// keep 720; at 700 the photo stays at its least width, 260, and the fields make do with 440; at
// 2000 the photo gets 1240 and the fields 760.
TEST_F(InfoViewTest, ThePhotoWidthFollowsTheWindow)
{
    makePhotos();
    openView();
    const struct
    {
        int window;
        int photo;
    } widths[] = {{1080, 360}, {1400, 680}, {2000, 1240}, {700, 260}};
    for (const auto &row : widths) {
        window->resize(row.window, 720);
        EXPECT_EQ(view->photoPane()->width(), row.photo) << row.window;
        // A rectangle's right edge is its last pixel, hence one less than the window's width.
        EXPECT_EQ(view->photoPane()->geometry().right(), row.window - 1) << "right of the fields";
        // The thumbnail shows in the pane, the fields beside it don't.
        const QImage shot = view->grab().toImage();
        // The photo's place is worked out in the view's coordinates, because the picture grabbed
        // is of the whole view.
        const QRect photo(view->photo()->mapTo(view, QPoint()), view->photo()->size());
        EXPECT_EQ(shot.pixelColor(photo.center()), QColor(Qt::red)) << row.window;
        EXPECT_NE(shot.pixelColor(QPoint(20, photo.center().y())), QColor(Qt::red)) << row.window;
    }
    // The fields keep 480 of the 1080, which leaves 600 for the photo however much was stored.
    EXPECT_EQ(InfoView::photoWidth(1080, 2000), 600) << "a stored width the window can't hold";
}

TEST_F(InfoViewTest, DraggingTheHandleSetsTheWidthAndADoubleClickRestoresIt)
{
    makePhotos();
    // At 1400 the photo starts at 680, and the widths below follow from that.
    openView(1400);
    ASSERT_EQ(view->dividers().size(), 1);
    PhotoDivider *handle = view->dividers().first();
    // The photo is on the right with its handle on the left edge, so dragging left widens it: 680
    // + 50.
    drag(handle, -50);
    EXPECT_EQ(view->photoPane()->width(), 730);
    EXPECT_EQ(Defaults::standard().doubleValue(InfoView::widthKey), 730);
    drag(handle, +50);
    EXPECT_EQ(view->photoPane()->width(), 680);
    // Far past the limit: 1400 less the 480 kept for the fields is 920.
    drag(handle, -5000);
    EXPECT_EQ(view->photoPane()->width(), 920) << "the fields keep 480";
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(5, 100));
    // A stored 0 means no width of the user's own, so the photo goes back to the 680 worked out
    // from the window.
    EXPECT_EQ(Defaults::standard().doubleValue(InfoView::widthKey), 0);
    EXPECT_EQ(view->photoPane()->width(), 680);

    view->placementTile(InfoPhotoPlacement::left)->click();
    ASSERT_EQ(view->dividers().size(), 1);
    // On the left side the handle is at the photo's right edge, and the same direction of drag now
    // widens it.
    drag(view->dividers().first(), +50);
    EXPECT_EQ(view->photoPane()->width(), 730);
    EXPECT_EQ(view->photoPane()->x(), 0);

    // In the middle the photo has a handle on either side, so the dividers are fetched anew after
    // the change of placement.
    view->placementTile(InfoPhotoPlacement::middle)->click();
    ASSERT_EQ(view->dividers().size(), 2);
    EXPECT_EQ(view->fields()->gap(), 730 + 14);
    // Ten points on one handle count twice, since the photo stays centred: 730 + 20.
    drag(view->dividers().first(), -10);
    EXPECT_EQ(view->photoPane()->width(), 750) << "the middle photo grows on both sides";
    // The right handle works the other way round: 50 outwards adds 100 and gives 850.
    drag(view->dividers().last(), +50);
    EXPECT_EQ(view->photoPane()->width(), 850);
    // Dragged far inwards, the photo stops at its least width.
    drag(view->dividers().last(), -5000);
    EXPECT_EQ(view->photoPane()->width(), 260);
}

// A screen reader toggles a placement tile without a click: the photo moves all the same,
// and untoggling the chosen tile keeps it chosen, as a click on it does.
TEST_F(InfoViewTest, APlacementTileToggledByAScreenReaderPlacesThePhoto)
{
    makePhotos();
    openView();
    // Middle comes twice: the second toggle would switch off the chosen tile, and it has to stay
    // chosen.
    for (const InfoPhotoPlacement placement :
         {InfoPhotoPlacement::left, InfoPhotoPlacement::middle, InfoPhotoPlacement::middle, InfoPhotoPlacement::right}) {
        screenReaderToggles(view->placementTile(placement));
        EXPECT_EQ(InfoPhotoPlacements::stored(), placement);
        // Checks the other tiles as well, so that exactly one is on after each toggle.
        for (const InfoPhotoPlacement each : {InfoPhotoPlacement::left, InfoPhotoPlacement::middle, InfoPhotoPlacement::right})
            EXPECT_EQ(view->placementTile(each)->isChecked(), each == placement);
    }
}

TEST_F(InfoViewTest, PlacementsOtherThanLeftAndMiddleReadAsRight)
{
    makePhotos();
    // Stored values the window can't use are passed over: an unknown placement reads as right, and
    // a width that is no number reads as none, which gives 360 at 1080.
    Defaults::standard().setValue(InfoPhotoPlacements::settingsKey, "top");
    Defaults::standard().setValue(InfoView::widthKey, "wide");
    openView();
    EXPECT_TRUE(view->placementTile(InfoPhotoPlacement::right)->isChecked());
    EXPECT_FALSE(view->placementTile(InfoPhotoPlacement::left)->isChecked());
    // The height is taken from the pane itself, so the check is on its position and width.
    EXPECT_EQ(view->photoPane()->geometry(), QRect(1080 - 360, 0, 360, view->photoPane()->height()));
}

TEST_F(InfoViewTest, TypingNeverRedrawsThePhotoAndAFailedPreviewLeavesTheThumbnail)
{
    makePhotos();
    openView();
    // Waits until the preview attempt is over; a picture arriving later would spoil the count
    // taken below.
    ASSERT_TRUE(Wait::until([&] { return view->previewLoaded(); }));
    EXPECT_EQ(view->photo()->image().size(), QSize(32, 24)) << "the RAW stand-ins have no preview";
    // Counted after the picture has settled. Two typed fields and a picked tag must leave the
    // count as it is.
    const int pictures = view->photo()->pictureChanges();
    type(FieldIds::caption, "No redraw");
    type(FieldIds::headline, "None");
    pick(view->cullRow()->tagPicker(), 2);
    EXPECT_EQ(view->photo()->pictureChanges(), pictures);
}

TEST_F(InfoViewTest, DateCreatedOffersTheCaptureTimeAndShowsTheDateItReads)
{
    makePhotos();
    openView();
    auto *line = qobject_cast<QLineEdit *>(view->fields()->editor(FieldIds::dateCreated));
    ASSERT_NE(line, nullptr);
    // The capture time is offered as a placeholder, so the field is still empty and nothing is
    // filled until the button is pressed.
    EXPECT_EQ(line->placeholderText(), "15/06/2024, 10:00:01") << "a desktop of no language reads as British";
    QPushButton *filler = view->fields()->fillerButton(FieldIds::dateCreated);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->text(), "Capture Time");
    QTest::mouseClick(filler, Qt::LeftButton);
    EXPECT_EQ(model->values().value(FieldIds::dateCreated), "2024-06-15T10:00:01");
    // It matters which field was edited last, because the variables menu adds its text there.
    EXPECT_EQ(model->lastEdited(), FieldIds::caption) << "a fill is not an edit";
    EXPECT_EQ(view->fields()->parsedDate(FieldIds::dateCreated)->text(), "15 Jun 2024, 10:00:01");

    emptyLine(FieldIds::dateCreated);
    // Text that can't be read as a date leaves the label empty instead of showing the date from
    // before.
    type(FieldIds::dateCreated, "last Tuesday");
    EXPECT_EQ(view->fields()->parsedDate(FieldIds::dateCreated)->text(), "");
}

// The dates the window shows follow the desktop's locale, by the order the desktop's
// variables take: LC_ALL before LC_TIME before LANG.
TEST_F(InfoViewTest, DatesFollowTheDesktopsLocale)
{
    struct LocaleCase
    {
        const char *all;
        const char *time;
        const char *lang;
        const char *captured; // the capture time offered in Date Created
        const char *read;     // the date read back from it
    };
    // By row: LC_TIME wins over LANG; LANG decides when it alone names a locale; an American
    // LC_TIME wins over a German LANG; LC_ALL wins over both, and the C locale reads as British.
    // The American times have a narrow no-break space before AM.
    const LocaleCase cases[] = {
        {"", "en_GB.UTF-8", "C.UTF-8", "15/06/2024, 10:00:01", "15 Jun 2024, 10:00:01"},
        {"", "", "de_DE.UTF-8", "15.06.24, 10:00:01", "15.06.2024, 10:00:01"},
        {"", "en_US.UTF-8", "de_DE.UTF-8", "6/15/24, 10:00:01\u202fAM", "Jun 15, 2024, 10:00:01\u202fAM"},
        {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "15/06/2024, 10:00:01", "15 Jun 2024, 10:00:01"},
    };
    makePhotos();
    for (const LocaleCase &locale : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + locale.all + " LC_TIME=" + locale.time + " LANG=" + locale.lang);
        // Set before the window opens, since every row opens a new one and reads the dates from
        // that.
        qputenv("LC_ALL", locale.all);
        qputenv("LC_TIME", locale.time);
        qputenv("LANG", locale.lang);
        openView();
        // Fetched again for each row, because the field of the row before went with its window.
        auto *line = qobject_cast<QLineEdit *>(view->fields()->editor(FieldIds::dateCreated));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->placeholderText(), QString::fromUtf8(locale.captured));
        QTest::mouseClick(view->fields()->fillerButton(FieldIds::dateCreated), Qt::LeftButton);
        EXPECT_EQ(view->fields()->parsedDate(FieldIds::dateCreated)->text(), QString::fromUtf8(locale.read));
    }
    // The variables belong to the whole process, so the tests that follow get the C locale and not
    // the last row's.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LC_TIME", "");
    qputenv("LANG", "C.UTF-8");
}

// A one-line field can't show a line break, and the list has no entry for a foreign term. Showing
// such values must not count as an edit, or the next save would overwrite them.
TEST_F(InfoViewTest, ValuesTheEditorsCannotHoldAreShownAndKept)
{
    const QString foreignTerm = QStringLiteral("http://example.com/our-own-terms");
    makePhotos({{"IMG_1", {{FieldIds::headline, "two\nlines"}, {"Data Mining", foreignTerm}}}});
    openView();
    auto *mining = qobject_cast<QComboBox *>(view->fields()->editor("Data Mining"));
    ASSERT_NE(mining, nullptr);
    EXPECT_EQ(mining->currentText(), foreignTerm);
    // The usual seven entries and one added for the photo's own term.
    EXPECT_EQ(mining->count(), 8);
    EXPECT_FALSE(model->hasChanges());
    press("Save & Next ▶");
    // The save left the headline alone, line break included, since the user had not touched it.
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::headline), "two\nlines");

    pick(mining, 2);
    EXPECT_EQ(model->values().value("Data Mining"), "http://ns.useplus.org/ldf/vocab/DMI-ALLOWED");
    EXPECT_EQ(mining->count(), 7) << "the foreign term is gone from the list once replaced";
}

TEST_F(InfoViewTest, VariablesTemplatesAndSnapshotsFillTheFieldsWithoutSaving)
{
    makePhotos({{"IMG_1", {{FieldIds::caption, "Vows"}}}});
    openView();
    auto *variables = view->findChild<VariablesMenu *>();
    ASSERT_NE(variables, nullptr);
    // Typing makes the headline the field edited last, which is where the variable goes.
    type(FieldIds::headline, "Shot ");
    // Looks for the Cull submenu by its title and triggers its first entry without opening the
    // menu.
    for (QAction *group : variables->menu()->actions())
        if (group->text() == "Cull")
            group->menu()->actions().first()->trigger();
    EXPECT_EQ(model->values().value(FieldIds::headline), "Shot {rating}") << "appended to the field edited last";

    MetadataTemplate stamp;
    stamp.values = {{"Credit", "Studio"}};
    stamp.apply = {"Credit"};
    MetadataTemplate::setGlobal(stamp);
    press("Apply Template");
    EXPECT_EQ(model->values().value("Credit"), "Studio");

    MetadataTemplate preset;
    // The caption is ticked but has no value in the preset, so picking the preset empties it.
    preset.apply = {FieldIds::caption};
    preset.rating = 4;
    Snapshots::save(preset.toJson(), "Clear and four", Snapshots::Kind::MetadataTemplate);
    view->findChild<SnapshotMenu *>()->pick("Clear and four");
    EXPECT_EQ(model->values().value(FieldIds::caption), "");
    EXPECT_EQ(view->cullRow()->ratingPicker()->currentText(), "★★★★");
    // Lets a write queued by mistake finish; the sidecar must still have the old caption.
    library->waitForWrites();
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::caption), "Vows") << "nothing saved";
    MetadataTemplate::store(MetadataTemplate(), MetadataTemplate::key);
}

// A JPEG whose IPTC lives only in a FotoStation trailer (the ExifTool sample), captioned in
// the window and saved: an IPTC reader reads the new caption in that trailer, and no block
// anywhere in the file keeps the old one.
TEST_F(InfoViewTest, ACaptionSavedReachesTheIptcOfAFotoStationTrailer)
{
    // Copied into the sheet's folder before the library opens, so the library lists it.
    const QString photo = ImageFiles::copySample("FotoStation.jpg", folder());
    // Collects each caption together with the name of the block it came from, so a second block
    // with a caption would add an entry even if the text were the same.
    const auto captions = [&photo] {
        QSet<QString> found;
        const OutsideChecks::Report report = OutsideChecks::exiftool(QStringList{photo}, QStringList{QStringLiteral("IPTC:all")}).first();
        for (auto value = report.values.cbegin(); value != report.values.cend(); ++value)
            if (value.key().endsWith(":Caption-Abstract"))
                found.insert(value.key() + " = " + value.value());
        return found;
    };
    ASSERT_EQ(captions().size(), 1) << "the sample's caption, in its trailer alone";
    ASSERT_TRUE(captions().cbegin()->startsWith("IPTC2:"));
    library = openWatched();
    openView(1080, {indexOf(*library, "FotoStation.jpg")});
    QWidget *caption = view->fields()->editor(FieldIds::caption);
    ASSERT_NE(caption, nullptr);
    caption->setFocus();
    // Selects the old caption first, so that the typing replaces it and is not added to it.
    QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
    type(FieldIds::caption, "First dance");
    press("Save");
    library->waitForWrites();
    EXPECT_EQ(failures, QStringList());
    // The exact set shows two things at once: the trailer has the new caption, and no other block
    // has gained or kept one.
    EXPECT_EQ(captions(), QSet<QString>{"IPTC2:Caption-Abstract = First dance"});
}

TEST_F(InfoViewTest, OnePhotoHasNoSaveToAllAndNoUploadWithoutTheAction)
{
    makePhotos();
    // The model has one position, so the label counts within the run and not within the sheet of
    // three.
    openView(1080, {indexOf(*library, "IMG_2.CR3")});
    EXPECT_EQ(view->positionLabel()->text(), "1 of 1");
    EXPECT_EQ(view->button("Save to All 1"), nullptr);
    // openModel sets no upload action, and without one the window has no such button.
    EXPECT_EQ(view->button("Save, Upload & Next ▶"), nullptr);
    EXPECT_EQ(view->button("Copy")->toolTip(), "Copies every field of this photo (Ctrl+Shift+C)");
    // Shortcuts reach the window while it is active, so the test waits for that before pressing
    // keys.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    type(FieldIds::caption, "Alone");
    // Ctrl+Return saves and closes from inside the caption box, which takes Return itself.
    QTest::keyClick(view->fields()->editor(FieldIds::caption), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(valuesOf("IMG_2").value(FieldIds::caption), "Alone");
}

// The order is save, upload, step. The upload callback checks the first part itself, and the
// position afterwards shows the last.
TEST_F(InfoViewTest, SaveUploadAndNextUploadsTheSavedPhotoThenMoves)
{
    makePhotos();
    QList<int> uploaded;
    // Does not use openView, because the upload action has to be on the model before the view is
    // built.
    model = openModel();
    model->upload = [&](int index) {
        // The photo's write is queued before the upload is asked for.
        EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::caption), "Sent");
        uploaded.append(index);
    };
    view = new InfoView(*model, [] {});
    window = std::make_unique<HostedWindow>(QStringLiteral("Metadata (IPTC) Info"), QSize(1400, 720),
                                            QStringLiteral("KVInfo"), view);
    window->showWindow();
    type(FieldIds::caption, "Sent");
    press("Save, Upload & Next ▶");
    EXPECT_EQ(uploaded, QList<int>{indexOf(*library, "IMG_1.CR3")});
    EXPECT_EQ(model->k(), 1);
}

TEST_F(InfoViewTest, AReopenedWindowComesBackAtItsStoredFrameDarkUnderALightTheme)
{
    makePhotos();
    // Kept so that the light theme set next can be taken back; the palette applies to the whole
    // application.
    const QPalette theme = QApplication::palette();
    QApplication::setPalette(QPalette(QColor(236, 236, 236)));
    openView();
    // A frame unlike the one openView asks for, so that finding it again can't be a coincidence.
    window->setGeometry(60, 70, 1200, 760);
    press("Cancel");
    // Writes the settings out, so that the second object on the same file reads what a new run
    // would read.
    Defaults::standard().sync();
    const Defaults restarted(Defaults::standard().filePath());
    EXPECT_TRUE(restarted.dataValue("KVInfo").has_value()) << "the frame is on disk for the next run";

    openView();
    EXPECT_EQ(window->geometry(), QRect(60, 70, 1200, 760));
    const QImage shot = window->grab().toImage();
    // Restored before the checks, so a failing one does not leave the light theme behind.
    QApplication::setPalette(theme);
    // Lightness runs from 0 to 255. The light theme is far above 80, so a header or button area
    // that followed it would fail.
    EXPECT_LT(shot.pixelColor(5, 5).lightness(), 80) << "the header";
    EXPECT_LT(shot.pixelColor(5, shot.height() - 5).lightness(), 80) << "the button area";
}

} // namespace

// The arrows belong to a text box being edited; a click beside the fields ends the edit,
// then they step (asking about unsaved changes, or saving unasked with Ctrl), and past the
// last photo they only beep, asking nothing.
TEST_F(InfoViewTest, AClickBesideTheFieldsGivesTheArrowsBackForStepping)
{
    makePhotos();
    openView();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Clicks the position label, which is no field, and then runs the waiting events so that the
    // change of focus is complete.
    auto clickBeside = [&] {
        QTest::mouseClick(view->positionLabel(), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    type(FieldIds::headline, "Kiss");
    // Right goes to the text box while it has the focus, even with the caret already at the end of
    // the text.
    QTest::keyClick(view->fields()->editor(FieldIds::headline), Qt::Key_Right);
    EXPECT_EQ(view->positionLabel()->text(), "1 of 3") << "the caret's key";

    clickBeside();
    EXPECT_FALSE(view->fields()->editor(FieldIds::headline)->hasFocus());
    answer = 2; // Cancel
    // Cancel keeps both the typed text and the photo, which is why the next step still has
    // something to save.
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Save your changes to IMG_1.CR3?");
    EXPECT_EQ(view->positionLabel()->text(), "1 of 3");

    // With Ctrl the photo is saved and left with no second question, so the count of alerts stays
    // at 1.
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(view->positionLabel()->text(), "2 of 3");
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::headline), "Kiss");

    // The second photo has no changes, so a plain Right moves on without asking.
    QTest::keyClick(view, Qt::Key_Right);
    type(FieldIds::headline, "Last");
    clickBeside();
    // The third photo has unsaved text, but there is no next photo, so the beep comes in place of
    // the question.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->positionLabel()->text(), "3 of 3");
    EXPECT_EQ(alerts.size(), 1) << "nothing to go to: nothing asked";
    EXPECT_EQ(beeps, 1);
}
