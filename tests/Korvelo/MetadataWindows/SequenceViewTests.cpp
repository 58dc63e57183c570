/*
 * Checks the view that edits the text of the sequence number: which texts it accepts, what Reset
 * makes of them, and when a text reaches Defaults. Each test hands the view its text and a closing
 * callback, works its buttons and line edit, and reads the outcome under SequenceNumber::key. That
 * key outlives a single test, so the fixture clears it each time.
 */
#include "Korvelo/MetadataWindows/SequenceView.h"

#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SequenceViewTest : public testing::Test
{
protected:
    // Written before the process's folders go, so no background write races their removal.
    void TearDown() override
    {
        // The next test has to start with no stored number: the "0001" expected below is what
        // current() gives then.
        Defaults::standard().remove(SequenceNumber::key);
        Defaults::standard().sync();
    }

    static QPushButton *button(const SequenceView &view, const QString &name)
    {
        for (auto *candidate : view.findChildren<QPushButton *>())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    static bool saysInvalid(const SequenceView &view)
    {
        // isVisibleTo(&view) looks at the label's state within the view, so a label that is
        // present but hidden counts as not saying anything.
        const QLabel *label = withText<QLabel>(view, "must end in a number");
        return label && label->isVisibleTo(&view);
    }
};

} // namespace

TEST_F(SequenceViewTest, OnlyATextEndingInADecimalNumberCanBeSet)
{
    struct Case
    {
        const char *name;
        QString text;
        bool valid;
        QString afterReset; // the text after "Reset"
    };
    // Reset keeps the prefix and the count of digits and puts the number at 1: "A0123" gives
    // "A0001" and twenty digits stay twenty. A text that isn't valid comes back unchanged.
    const QList<Case> cases = {
        {"prefix and zeros", "A0123", true, "A0001"},
        {"a trailing space", "A0123 ", false, "A0123 "},
        {"a word", "Job", false, "Job"},
        {"empty", "", false, ""},
        {"zero", "0", true, "1"},
        {"Arabic-Indic digits", QString::fromUtf8("A\u0661\u0662"), false, QString::fromUtf8("A\u0661\u0662")},
        {"Devanagari digits after Latin ones", QString::fromUtf8("12\u0967"), false, QString::fromUtf8("12\u0967")},
        {"20 digits beyond 64 bits", "99999999999999999999", false, "99999999999999999999"},
        {"20 digits that fit", "00000000000000000042", true, "00000000000000000001"},
        {"a file name", "IMG_0456", true, "IMG_0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SequenceView view(c.text, [] {});
        view.show();
        EXPECT_EQ(button(view, "Set")->isEnabled(), c.valid);
        EXPECT_EQ(saysInvalid(view), !c.valid);
        button(view, "Reset")->click();
        EXPECT_EQ(view.text(), c.afterReset);
        EXPECT_FALSE(Defaults::standard().contains(SequenceNumber::key)) << "Reset stores nothing";
    }
}

TEST_F(SequenceViewTest, SetStoresTheTextAndClosesCancelStoresNothing)
{
    int closed = 0;
    SequenceView view(SequenceNumber::current().text(), [&] { ++closed; });
    EXPECT_EQ(view.text(), "0001") << "no stored number";
    auto *field = view.findChild<QLineEdit *>();
    field->setText("B0042");
    button(view, "Cancel")->click();
    EXPECT_FALSE(Defaults::standard().contains(SequenceNumber::key));
    // Cancel left "B0042" in the field, so Return has it to store. Cancel and Return each run the
    // callback once, hence closed is 2.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Defaults::standard().stringValue(SequenceNumber::key), "B0042");
    EXPECT_EQ(closed, 2);
}
