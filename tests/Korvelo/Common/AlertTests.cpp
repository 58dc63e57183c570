/*
 * Runs real modal alerts and answers them from inside. An answer is scheduled first and runModal
 * called after it, as runModal blocks until the box is closed. The result is the index into the
 * alert's own button list.
 */
#include "Korvelo/Common/Windows/Alert.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next modal message box from inside its event loop.
void answerNextBox(std::function<void(QMessageBox &)> answer)
{
    // A zero timer can't fire until an event loop runs, which here is the one of the box that
    // runModal opens next. The answer is moved in because this function has returned by then.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
}

} // namespace

TEST(Alert, AnswerIsTheIndexInTheGivenOrderWhereverTheBoxPutsTheButton)
{
    const Alert alert{"Not enough room in the thumbnail cache", "Details", {"Build 5", "Open Settings…", "Cancel"}};
    for (int wanted = 0; wanted < 3; ++wanted) {
        answerNextBox([&](QMessageBox &box) {
            EXPECT_EQ(box.text(), alert.message);
            EXPECT_EQ(box.informativeText(), alert.informative);
            // Buttons are found by their text, since the box may lay them out in another order
            // than the alert lists them.
            for (QAbstractButton *button : box.buttons()) {
                if (button->text() == alert.buttons[wanted])
                    button->click();
            }
        });
        EXPECT_EQ(alert.runModal(), wanted);
    }
    answerNextBox([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(alert.runModal(), 2) << "Escape cancels";
}

TEST(Alert, ATickedCheckBoxIsToldBackWithTheAnswer)
{
    Alert alert{"“A.JPG” is already in Day 1", "Details", {"Skip", "Keep Both"}};
    alert.checkBox = "Do the same for the rest";
    // The same alert is run twice, so the second round also shows that the earlier tick isn't
    // carried over.
    for (const bool tick : {true, false}) {
        answerNextBox([&](QMessageBox &box) {
            ASSERT_NE(box.checkBox(), nullptr);
            EXPECT_EQ(box.checkBox()->text(), alert.checkBox);
            box.checkBox()->setChecked(tick);
            for (QAbstractButton *button : box.buttons())
                if (button->text() == "Keep Both")
                    button->click();
        });
        EXPECT_EQ(alert.runModal(), 1);
        EXPECT_EQ(*alert.ticked, tick);
    }
}
