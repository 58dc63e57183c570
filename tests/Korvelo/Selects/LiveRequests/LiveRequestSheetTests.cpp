/*
 * Drives the sheet that sends photos to Live-Requests through its own widgets and checks the
 * texts, choices and model state that come out. A test usually writes the report the Lightroom
 * plug-in would leave in the link folder, then has the fixture present the sheet over a parent
 * window, and then finds controls by name to click or type in. The report and the stored export
 * choice have to be in place before the sheet opens. Both lie outside the fixture object, so they
 * are cleared around each test.
 */
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "KorveloCore/Selects/LiveRequestNames.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString exportKey = QStringLiteral("liveRequestExport");

// The earlier request that a sheet can add to. Number 3 at 14:05 gives the title "03 · 14:05
// Speakers", which the tests look up word for word, so a change here has to be made there too.
LiveRequests::Request speakers()
{
    LiveRequests::Request request;
    request.number = 3;
    request.at = QDateTime(QDate(2026, 6, 14), QTime(14, 5));
    request.name = QStringLiteral("Speakers");
    request.preset = QStringLiteral("Cool");
    return request;
}

class LiveRequestSheet : public testing::Test
{
protected:
    void SetUp() override
    {
        // A settings file or export choice left by an earlier test would change the presets, the
        // note and the tick box of the next sheet.
        QDir(LightroomLink::folder()).removeRecursively();
        Defaults::standard().remove(exportKey);
        parent.show();
    }
    void TearDown() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        Defaults::standard().remove(exportKey);
    }

    static void report(const QByteArray &settings) { TestFiles::put(LightroomLink::folder() + "/settings.txt", settings); }
    // Whole seconds since the epoch: called with 80 at second 1000 it writes "seen=920". The age
    // can only grow while the test goes on, so a report made 90 seconds old can't turn younger
    // again.
    static QByteArray seenSecondsAgo(int seconds)
    {
        return "seen=" + QByteArray::number(QDateTime::currentSecsSinceEpoch() - seconds) + "\n";
    }

    // The 4 is the number a new request gets in its title ("04 · ..."). A sheet with a last
    // request is 40 pixels higher. The model is shared with the view and captured by value, as the
    // builder needs it after this function's own variable might be gone.
    LiveRequestView *open(int count, std::optional<LiveRequests::Request> last = {}, bool rawsAndFinals = false)
    {
        auto model = std::make_shared<LiveRequestModel>(count, std::move(last), 4, rawsAndFinals);
        sheet = Sheet::present(&parent, QStringLiteral("Send to Live-Requests"), QSize(520, model->last ? 360 : 320), false,
                               [&, model](Sheet::Close close) {
                                   view = new LiveRequestView(
                                       model, [this, close] {
                                           ++closed;
                                           close();
                                       },
                                       [this] {
                                           sentAfterClose = closed > 0;
                                           ++sent;
                                       });
                                   return view;
                               });
        // Runs the events that showing the sheet has queued, so that a test starts on a sheet that
        // is up.
        QApplication::processEvents();
        return view;
    }

    // Looks only in the view opened last, and gives null when it has no such widget. note() and
    // preset() use the result unchecked, so they need an open sheet.
    template<typename Widget>
    Widget *control(const QString &name) const
    {
        return named<Widget>(view, name);
    }
    QString note() const { return control<QLabel>(QStringLiteral("Where the photos turn up"))->text(); }
    QComboBox *preset() const { return control<QComboBox>(QStringLiteral("Preset")); }
    QStringList presetEntries() const
    {
        QStringList entries;
        for (int i = 0; i < preset()->count(); ++i)
            entries.append(preset()->itemText(i));
        return entries;
    }

    QWidget parent;
    // Turns null by itself when the dialog is destroyed, which lets a test wait for that. The view
    // below is a plain pointer, valid only as long as its sheet is.
    QPointer<QDialog> sheet;
    LiveRequestView *view = nullptr;
    int closed = 0;
    int sent = 0;
    bool sentAfterClose = false;
};

TEST_F(LiveRequestSheet, AFirstRequestAsksForItsNameWithEveryControlNamed)
{
    // Well inside the 90 seconds Lightroom counts as open: the time is written in whole
    // seconds, and a loaded machine takes a while to open the sheet.
    report("preset=Warm\npreset=Cool\ndefault=Cool\n" + seenSecondsAgo(80));
    open(1);
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Send 1 Photo to Live-Requests")));
    EXPECT_EQ(control<QRadioButton>(QStringLiteral("New request")), nullptr);
    QLineEdit *name = control<QLineEdit>(QStringLiteral("Request name"));
    // Focus arrives with the window's activation, which may come after the sheet is shown, so it
    // is waited for.
    ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }));
    // Presets keep the order of the report, the default is marked and chosen although it comes
    // second, and "No preset" closes the list.
    EXPECT_EQ(presetEntries(), QStringList({"Warm", "Cool (default)", "No preset"}));
    EXPECT_EQ(preset()->currentText(), QStringLiteral("Cool (default)"));

    // The outer spaces are dropped and the slash becomes a hyphen. The time between number and
    // name comes from the running clock, so only the two ends of the title are compared.
    QTest::keyClicks(name, QStringLiteral(" Speakers/Stage "));
    const QString title = view->model().requestTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("04 \u00B7 "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" Speakers-Stage"))) << title.toStdString();
    EXPECT_EQ(note(), QStringLiteral("In Lightroom: Live-Requests \u203A ") + title
                          + QStringLiteral(", with the preset on, ready to edit. Then export it anywhere, or to "
                                           "Live-Requests \u203A ")
                          + LiveRequestNames::folderName(title)
                          + QStringLiteral(" (Plug-in Extras \u203A Export Live Request to Its Folder)."));

    for (QWidget *widget : view->findChildren<QWidget *>()) {
        // NoFocus is zero, so this passes over whatever the keyboard can't reach. isVisibleTo()
        // asks about the widget's own state within the view, whether or not the view is on screen.
        if (!widget->focusPolicy() || !widget->isVisibleTo(view) || qobject_cast<QLabel *>(widget))
            continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::NoRole);
    }
}

TEST_F(LiveRequestSheet, TheNoteNamesTheFolderTheRunMakesAndWhatIsMissing)
{
    // Ninety seconds is the first age that counts as closed, and a report without a "seen" line
    // counts as closed too. With Lightroom open but no preset listed, the note asks for presets
    // instead. The folder depends only on rawsAndFinals.
    const struct
    {
        QByteArray settings;
        bool rawsAndFinals;
        bool exportNow;
        QString folder;
        QString ending;
    } cases[] = {
        {"preset=Warm\n" + seenSecondsAgo(1), true, true, QStringLiteral("FINALS \u203A Live Requests \u203A "), {}},
        {"preset=Warm\n" + seenSecondsAgo(90), false, true, QStringLiteral("Live-Requests \u203A "),
         QStringLiteral(" Lightroom isn't open: it happens when you open this event's catalogue.")},
        {seenSecondsAgo(1), false, true, QStringLiteral("Live-Requests \u203A "),
         QStringLiteral(" Choose your presets in Lightroom: Library \u203A Plug-in Extras \u203A Korvelo Settings.")},
        {"preset=Warm\n", true, true, QStringLiteral("FINALS \u203A Live Requests \u203A "),
         QStringLiteral(" Lightroom isn't open: it happens when you open this event's catalogue.")},
    };
    for (const auto &each : cases) {
        report(each.settings);
        Defaults::standard().setValue(exportKey, each.exportNow);
        open(2, speakers(), each.rawsAndFinals);
        control<QRadioButton>(QStringLiteral("Add to 03 \u00B7 14:05 Speakers"))->click();
        // The title "03 · 14:05 Speakers" becomes the folder "03 14.05 Speakers": no middle dot,
        // and a full stop for the colon. The last full stop ends the sentence.
        EXPECT_EQ(note(), QStringLiteral("In Lightroom: Live-Requests \u203A 03 \u00B7 14:05 Speakers, with the preset on, "
                                         "and exported as it is to ")
                              + each.folder + QStringLiteral("03 14.05 Speakers.") + each.ending)
            << each.settings.toStdString();
        // The next open() overwrites both the sheet and the view pointer, so this one is closed
        // while it can still be reached.
        sheet->close();
    }
}

TEST_F(LiveRequestSheet, AddingToTheLastRequestTakesItsPresetAndNewRestoresTheDefault)
{
    report("preset=Warm\npreset=Cool\n" + seenSecondsAgo(1));
    LiveRequests::Request noPreset = speakers();
    // An earlier request sent without a preset, which must differ from one whose preset is merely
    // gone from the list.
    noPreset.preset.reset();
    open(3, noPreset);
    QLineEdit *name = control<QLineEdit>(QStringLiteral("Request name"));
    QTest::keyClicks(name, QStringLiteral("Toast"));
    // The report names no default, so the first preset listed is chosen.
    EXPECT_EQ(preset()->currentText(), QStringLiteral("Warm"));

    control<QRadioButton>(QStringLiteral("Add to 03 \u00B7 14:05 Speakers"))->click();
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(preset()->currentText(), QStringLiteral("No preset"));
    EXPECT_EQ(view->model().preset, QString());
    EXPECT_TRUE(view->model().addToLast());

    // The name field was only hidden, so the typed text is still there, and the preset goes back
    // from "No preset" to Warm.
    control<QRadioButton>(QStringLiteral("New request"))->click();
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Toast"));
    EXPECT_EQ(view->model().preset, QStringLiteral("Warm"));
}

// A model that adds to the last request already shows that choice, not a new request.
TEST_F(LiveRequestSheet, TheSheetShowsTheChoiceItsModelHolds)
{
    // The choice is made on the model before the view exists, so the view has to read it while
    // being built and must not reset it. The callbacks are empty because no button is pressed.
    auto model = std::make_shared<LiveRequestModel>(3, speakers(), 4, false);
    model->setAddToLast(true);
    LiveRequestView shown(model, [] {}, [] {});
    EXPECT_TRUE(named<QRadioButton>(&shown, QStringLiteral("Add to 03 \u00B7 14:05 Speakers"))->isChecked());
    EXPECT_FALSE(named<QRadioButton>(&shown, QStringLiteral("New request"))->isChecked());
    EXPECT_TRUE(model->addToLast());
}

TEST_F(LiveRequestSheet, ALastRequestsPresetNoLongerOfferedFallsBackToTheDefault)
{
    // The request's preset, Cool, isn't reported. Mono is listed second, so landing on it shows
    // that the fallback is the default and not the first entry.
    report("preset=Warm\npreset=Mono\ndefault=Mono\n" + seenSecondsAgo(1));
    LiveRequests::Request removedPreset = speakers();
    removedPreset.preset = QStringLiteral("Cool");
    open(2, removedPreset);
    control<QRadioButton>(QStringLiteral("Add to 03 \u00B7 14:05 Speakers"))->click();
    EXPECT_EQ(preset()->currentText(), QStringLiteral("Mono (default)"));
    EXPECT_EQ(view->model().preset, QStringLiteral("Mono"));
}

TEST_F(LiveRequestSheet, ExportIsKeptAfterCancelAndSendClosesFirst)
{
    open(2);
    // Ticking and then cancelling sends nothing, yet the choice is stored, and the second sheet
    // opens with it.
    control<QCheckBox>(QStringLiteral("Export the JPEGs straight away, without editing"))->click();
    control<QPushButton>(QStringLiteral("Cancel"))->click();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(Defaults::standard().boolValue(exportKey), true);

    open(2);
    EXPECT_TRUE(view->model().exportNow());
    control<QPushButton>(QStringLiteral("Send"))->click();
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(sentAfterClose);
    // The dialog may be destroyed only after the click has been handled, so the pointer is given
    // time to turn null.
    EXPECT_TRUE(QTest::qWaitFor([this] { return sheet.isNull(); }));
}

} // namespace
