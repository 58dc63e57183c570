/*
 * Checks the self test that pages through a preview on its own: first how it reads its pace from
 * text, then how it sends Right presses to a window and notes its progress in the log of the
 * shared HangWatch. The second test sets up that HangWatch before the cull starts and lets go of
 * it before reading the log. A bare widget that counts its key presses takes the preview's place.
 */
#include "Korvelo/Shell/SelfTests/AutoCull.h"

#include "Korvelo/Shell/SelfTests/HangWatch.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// "presses,milliseconds" and the shapes that start nothing.
TEST(AutoCull, ReadsItsPaceOrNothing)
{
    struct Row
    {
        const char *text;
        std::optional<std::pair<int, int>> pace;
    };
    // The accepted rows show that empty or non-numeric parts are passed over: "300,abc,150" leaves
    // 300 and 150. Exactly two numbers above zero must remain, so "3.5,10", which leaves only 10,
    // gives nothing, as do "1,2,3" and "0,150".
    const QList<Row> rows{
        {"300,150", std::pair{300, 150}},
        {"+3,10", std::pair{3, 10}},
        {"300,,150,", std::pair{300, 150}},
        {"300,abc,150", std::pair{300, 150}},
        {"300", std::nullopt},
        {"1,2,3", std::nullopt},
        {"0,150", std::nullopt},
        {"300,0", std::nullopt},
        {"-5,150", std::nullopt},
        {" 3,10", std::nullopt},
        {"3.5,10", std::nullopt},
        {"99999999999,10", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<AutoCull::Pace> pace = AutoCull::readPace(QString::fromLatin1(row.text));
        ASSERT_EQ(pace.has_value(), row.pace.has_value());
        if (pace) {
            EXPECT_EQ(pace->frames, row.pace->first);
            EXPECT_EQ(pace->interval, std::chrono::milliseconds(row.pace->second));
        }
    }
}

namespace {

// Counts the Right presses a window receives.
class PressCounter : public QWidget
{
public:
    int rights = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Right)
            ++rights;
    }
};

} // namespace

// No presses until a preview window shows; then exactly the presses asked for, a note
// every 100 and one done note.
TEST(AutoCull, PressesRightInThePreviewWindowAndNotesItsProgress)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    HangWatch::setShared(std::make_unique<HangWatch>(log));
    PressCounter preview;
    preview.setWindowTitle(QStringLiteral("Preview for a.jpg (1 of 2)"));
    AutoCull cull({200, 1ms});
    cull.start();

    // Running out of time is the wanted result here; at one press a millisecond, 100 ms would have
    // been ample for a first press.
    ASSERT_FALSE(Wait::until([&] { return cull.pressed() > 0; }, 100ms)) << "no window, no presses";
    preview.show();
    ASSERT_TRUE(Wait::until([&] { return cull.isDone(); }));
    // Lets presses still waiting in the event queue reach the widget before its count is compared.
    QCoreApplication::processEvents();
    HangWatch::setShared(nullptr);

    EXPECT_EQ(cull.pressed(), 200);
    EXPECT_EQ(preview.rights, 200);
    QStringList notes;
    // The log's first line is skipped, and of each other line only the text after the first "  --
    // " is kept.
    for (const QString &line : QString::fromUtf8(TestFiles::contents(log)).split(u'\n', Qt::SkipEmptyParts).mid(1))
        notes.append(line.section(QStringLiteral("  -- "), 1));
    EXPECT_EQ(notes, (QStringList{QStringLiteral("autocull 100 frames"), QStringLiteral("autocull 200 frames"),
                                  QStringLiteral("autocull done, 200 frames")}));
}
