/*
 * Checks the field editors as they are used for entering metadata, not for rearranging them: which
 * fields a stored layout shows, how tall the boxes are, what the labels say, and which signals
 * typing sends. Tests either store a layout of their own or, with the settings cleared, use the
 * one an editor starts with. Values set from code stay silent, while edits are signalled. The
 * template tests add the apply boxes, the append switches and the caption mode.
 */
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/MetadataWindows/SectionBar.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct IPTCFieldsTest : testing::Test
{
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Runs before each test as well as after, so values stored earlier under these keys can't
    // change the result.
    static void clear()
    {
        for (const char *key : {"fieldLayout.info", "fieldLayout.template", "fieldTextSize", "fieldMemory",
                                "fillDateCreated"})
            Defaults::standard().remove(QString::fromUtf8(key));
    }

    // A layout of the given items, stored for `kind`.
    static void store(const QList<FieldLayout::Item> &items, FieldLayout::Kind kind = FieldLayout::Kind::Info)
    {
        FieldLayout::store(FieldLayout(items), kind);
    }
};

TEST_F(IPTCFieldsTest, ARightColumnOfHiddenFieldsAndHeadingsIsLeftOut)
{
    // The right column has a visible heading, but its one field is hidden, so there is nothing to
    // show below it and the column goes.
    store({{FieldIds::caption, {}, 0, true},
           {"group:Event", QStringLiteral("Event"), 1, true},
           {"City", {}, 1, false}});
    IPTCFields fields(FieldLayout::Kind::Info);
    EXPECT_FALSE(fields.showsRightColumn());
    EXPECT_EQ(fields.editor("City"), nullptr);

    store({{FieldIds::caption, {}, 0, true}, {"group:Event", QStringLiteral("Event"), 1, true}, {"City", {}, 1, true}});
    EXPECT_TRUE(fields.showsRightColumn()) << "reloaded when a layout of its kind is stored";
    EXPECT_NE(fields.editor("City"), nullptr);
    EXPECT_NE(fields.findChild<SectionBar *>(), nullptr);

    store({{FieldIds::caption, {}, 0, true}}, FieldLayout::Kind::Template);
    EXPECT_NE(fields.editor("City"), nullptr) << "the other kind's layout is not this editor's";
}

TEST_F(IPTCFieldsTest, TextBoxesAreWholeLinesOfTheTextSize)
{
    // The fifth value is the number of lines. The caption has none and gets its default height,
    // while one line makes a line edit and two make a multi-line box.
    store({{FieldIds::caption, {}, 0, true}, {"Headline", {}, 0, true, 1}, {"Keywords", {}, 0, true, 2},
           {FieldIds::dateCreated, {}, 0, true, 2}});
    // Sizes are held between 11 and 24: 30 gives 24 and 8 gives 11, while a value that is not a
    // number gives 12. The caption heights here come to five times the font size plus 2, so 12
    // gives 62.
    const struct
    {
        QVariant size;
        int font;
        int captionHeight;
    } sizes[] = {{12, 12, 62}, {30, 24, 122}, {8, 11, 57}, {"large", 12, 62}};
    for (const auto &row : sizes) {
        Defaults::standard().setValue(FieldMemory::textSizeKey, row.size);
        IPTCFields fields(FieldLayout::Kind::Info);
        auto *box = qobject_cast<QPlainTextEdit *>(fields.editor(FieldIds::caption));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->height(), row.captionHeight) << row.size.toString().toStdString();
        EXPECT_EQ(box->font().pixelSize(), row.font) << row.size.toString().toStdString();
    }
    IPTCFields fields(FieldLayout::Kind::Info);
    fields.setFillers({{FieldIds::dateCreated, {"Capture Time", [] { return std::optional<QString>("x"); }}}});
    EXPECT_NE(qobject_cast<QLineEdit *>(fields.editor("Headline")), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit *>(fields.editor("Keywords")), nullptr);
    EXPECT_EQ(fields.fillerButton(FieldIds::dateCreated), nullptr) << "a Date Created box of two lines has no filler";
    EXPECT_EQ(fields.parsedDate(FieldIds::dateCreated), nullptr);
}

TEST_F(IPTCFieldsTest, LabelsShowTheirTitleWithTheFieldIdAsTooltip)
{
    store({{"Headline", QStringLiteral("Title line"), 0, true}, {"City", {}, 0, true}});
    IPTCFields fields(FieldLayout::Kind::Info);
    QStringList texts;
    QStringList tips;
    // Labels without text are skipped. For City the title is the id itself, and its tooltip stays
    // empty.
    for (const QLabel *label : fields.findChildren<QLabel *>())
        if (!label->text().isEmpty()) {
            texts.append(label->text());
            tips.append(label->toolTip());
        }
    EXPECT_EQ(texts, (QStringList{"Title line", "City"}));
    EXPECT_EQ(tips, (QStringList{"Headline", ""}));
}

TEST_F(IPTCFieldsTest, EditsAreSignalledAndShowingValuesIsNot)
{
    IPTCFields fields(FieldLayout::Kind::Info);
    QStringList heard;
    QObject::connect(&fields, &IPTCFields::valueEdited,
                     [&](const QString &field, const QString &text) { heard.append(field + "=" + text); });
    fields.setValues({{FieldIds::caption, "Shown"}, {"City", "Leeds"}});
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit *>(fields.editor("City"))->text(), "Leeds");

    fields.show();
    auto *city = qobject_cast<QLineEdit *>(fields.editor("City"));
    city->setFocus();
    QTest::keyClicks(city, "!");
    // One key typed gives one signal, carrying the whole new text of the field and not just the
    // character.
    EXPECT_EQ(heard, QStringList{"City=Leeds!"});
}

TEST_F(IPTCFieldsTest, LeavingAFieldRemembersItsValue)
{
    IPTCFields fields(FieldLayout::Kind::Info);
    fields.setValues({{"City", "York"}});
    fields.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fields));
    // Widgets get focus only in the active window, and this test depends on focus really moving
    // from field to field.
    QApplication::setActiveWindow(&fields);
    fields.editor("City")->setFocus();
    // Moving on to Headline is what stores York for City; leaving the empty Headline below stores
    // nothing.
    fields.editor("Headline")->setFocus();
    EXPECT_EQ(FieldMemory::recent("City"), QStringList{"York"});
    fields.editor(FieldIds::caption)->setFocus();
    EXPECT_TRUE(FieldMemory::recent("Headline").isEmpty()) << "a field without an entry passes nothing";
}

TEST_F(IPTCFieldsTest, TheTemplateWindowGetsItsSwitches)
{
    IPTCFields fields(FieldLayout::Kind::Template);
    fields.setApply(QSet<QString>{"City"});
    fields.setAppend(QSet<QString>{"Keywords"});
    fields.setCaptionMode(MetadataTemplate::CaptionMode::append);
    EXPECT_TRUE(fields.applyBox("City")->isChecked());
    EXPECT_FALSE(fields.applyBox("Headline")->isChecked());
    EXPECT_EQ(fields.appendSwitch(FieldIds::caption), nullptr) << "the caption has its mode instead";
    EXPECT_EQ(fields.captionModePicker()->currentText(), "Append");
    ASSERT_NE(fields.appendSwitch("Keywords"), nullptr) << "a list field";
    EXPECT_EQ(fields.appendSwitch("Keywords")->accessibleDescription(), "on");
    EXPECT_EQ(fields.appendSwitch("City"), nullptr) << "plain text that can't be added to";

    QSet<QString> applied;
    // The signal carries the whole set of fields to apply, so the last one received is enough:
    // typing in Headline gives City and Headline together.
    QObject::connect(&fields, &IPTCFields::applyEdited, [&](const QSet<QString> &apply) { applied = apply; });
    fields.show();
    auto *headline = qobject_cast<QLineEdit *>(fields.editor("Headline"));
    headline->setFocus();
    QTest::keyClicks(headline, "Set");
    EXPECT_EQ(applied, (QSet<QString>{"City", "Headline"})) << "typing ticks the field";
    fields.appendSwitch("Keywords")->click();
    EXPECT_EQ(fields.appendSwitch("Keywords")->accessibleDescription(), "off");
}

// A screen reader toggles the add-to switch without a click: the template takes it all the
// same.
TEST_F(IPTCFieldsTest, AnAddToSwitchToggledByAScreenReaderChangesTheTemplate)
{
    IPTCFields fields(FieldLayout::Kind::Template);
    fields.setAppend(QSet<QString>{"Keywords"});
    // Starts as the template does, so that the first round, which switches off, has something to
    // take away.
    QSet<QString> appended = {"Keywords"};
    QObject::connect(&fields, &IPTCFields::appendEdited, [&](const QSet<QString> &append) { appended = append; });
    // Two toggles in a row, off and then on, show that the signal, the checked state and the
    // accessible description keep in step.
    for (const bool on : {false, true}) {
        screenReaderToggles(fields.appendSwitch("Keywords"));
        EXPECT_EQ(appended.contains("Keywords"), on);
        EXPECT_EQ(fields.appendSwitch("Keywords")->isChecked(), on);
        EXPECT_EQ(fields.appendSwitch("Keywords")->accessibleDescription(), on ? "on" : "off");
    }
}

} // namespace
