/*
 * Runs the real modal prompt and answers it from a timer. Because runModal blocks, answer has to
 * be called before it: the queued step then runs inside the dialog's own event loop, records what
 * is shown, types a text and presses a button.
 */
#include "Korvelo/Navigator/NamePrompt.h"

#include "tests/support/Named.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the prompt once it is up: types `text` and presses the button titled `press`.
void answer(const QString &text, const QString &press, QString *shownMessage, QString *firstText)
{
    // Capturing by value copies the two result pointers, so the strings they point to must outlive
    // the dialog.
    QTimer::singleShot(0, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        *shownMessage = dialog->findChild<QLabel *>()->text();
        auto *field = dialog->findChild<QLineEdit *>();
        *firstText = field->text();
        EXPECT_EQ(field->size(), QSize(280, 24));
        EXPECT_EQ(dialog->focusWidget(), field) << "typing goes to the field";
        field->setText(text);
        if (QPushButton *button = withText<QPushButton>(*dialog, press))
            return button->click();
        ADD_FAILURE() << "no button " << press.toStdString();
    });
}

TEST(NamePrompt, GivesTheTypedTextOrNothingWhenCancelled)
{
    const NamePrompt prompt{"Rename “Day 1”", "Day 1", {}, "Rename"};
    QString message, first;
    answer("Day One", "Rename", &message, &first);
    EXPECT_EQ(prompt.runModal(), "Day One");
    EXPECT_EQ(message, "Rename “Day 1”");
    EXPECT_EQ(first, "Day 1");
    // A text is typed here too, so the empty result shows that Cancel discards it.
    answer("Day Two", "Cancel", &message, &first);
    EXPECT_EQ(prompt.runModal(), std::nullopt);
}

} // namespace
