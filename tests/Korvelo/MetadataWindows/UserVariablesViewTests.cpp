/*
 * Types into the variables panel's line edits, clicks Save or Cancel, and compares the stored
 * variable map with what was typed. Fields are found by object name, which is the variable's name,
 * and buttons by accessible name. The stored "userVariables" entry is shared by the tests, so
 * TearDown removes it after each one.
 */
#include "Korvelo/MetadataWindows/UserVariablesView.h"

#include "KorveloCore/Metadata/Templates/Variables.h"
#include "Platform/Settings/Defaults.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UserVariablesViewTest : public testing::Test
{
protected:
    // Written before the process's folders go, so no background write races their removal.
    void TearDown() override
    {
        Defaults::standard().remove("userVariables");
        Defaults::standard().sync();
    }

    static QLineEdit *field(const UserVariablesView &view, const QString &name)
    {
        return view.findChild<QLineEdit *>(name);
    }
    static void press(const UserVariablesView &view, const QString &name)
    {
        // A name that matches no button clicks nothing, so a renamed button shows up in the
        // caller's later checks, not here.
        for (auto *button : view.findChildren<QPushButton *>())
            if (button->accessibleName() == name)
                button->click();
    }
};

} // namespace

TEST_F(UserVariablesViewTest, SaveDropsClearedVariablesAndKeepsASpace)
{
    // "legacy" has no row in the panel; it is stored first to prove that Save merges into the old
    // map and does not rebuild it from the rows.
    Variables::setUserVariables({{"jobname", "Smith wedding"}, {"clientname", "Ann"}, {"legacy", "kept"}});
    int closed = 0;
    UserVariablesView view(Variables::userVariables(), [&] { ++closed; });
    EXPECT_EQ(field(view, "jobname")->text(), "Smith wedding");
    EXPECT_EQ(field(view, "username")->placeholderText(), "{username}");

    field(view, "jobname")->selectAll();
    QTest::keyClick(field(view, "jobname"), Qt::Key_Backspace);
    QTest::keyClicks(field(view, "usercity"), " ");
    press(view, "Save");
    EXPECT_EQ(Variables::userVariables(), (QMap<QString, QString>{{"clientname", "Ann"}, {"legacy", "kept"}, {"usercity", " "}}))
        << "a cleared variable is removed, a single space kept, names the panel doesn't show carried through";
    EXPECT_EQ(closed, 1);
}

TEST_F(UserVariablesViewTest, CancelStoresNothingAndClientRowsReadAsTheUsers)
{
    UserVariablesView view({}, [] {});
    QTest::keyClicks(field(view, "clientzip"), "12345");
    press(view, "Cancel");
    // Holds only while no earlier test's map is left in the defaults.
    EXPECT_FALSE(Defaults::standard().contains("userVariables"));

    EXPECT_EQ(UserVariablesView::label("jobname"), "Job name");
    for (const QString &name : Variables::userKeys()) {
        if (name.startsWith("client")) {
            // mid(6) cuts off "client", so "clientzip" is compared with the label of "userzip".
            EXPECT_EQ(UserVariablesView::label(name), UserVariablesView::label("user" + name.mid(6))) << name.toStdString();
        }
    }
    EXPECT_EQ(UserVariablesView::label("clientzip"), "Postcode");
}
