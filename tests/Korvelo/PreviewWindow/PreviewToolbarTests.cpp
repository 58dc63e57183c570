/*
 * Checks the preview window's toolbar: each button click reaches the owner as one action, tooltips
 * name the shortcut where a button has one, and the groups keep their places at the smallest
 * width. The cases share a bar in a shown window whose onAction appends to a list, which is
 * cleared before each click so that an extra or missing report shows up.
 */
#include "Korvelo/PreviewWindow/PreviewToolbar.h"

#include "Korvelo/SheetChrome/SegmentedControl.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Action = PreviewToolbar::Action;

// The window owns the bar as its parent. The callback captures this struct by address, so an
// instance must stay where it was built.
struct ShownBar
{
    QWidget window;
    PreviewToolbar *bar = new PreviewToolbar(&window);
    QList<Action> actions;

    explicit ShownBar(int width = 900)
    {
        bar->onAction = [this](Action action) { actions.append(action); };
        window.resize(width, 34);
        bar->setGeometry(0, 0, width, 34);
        window.show();
    }
};

} // namespace

TEST(PreviewToolbar, EveryButtonTellsItsAction)
{
    ShownBar shown;
    PreviewToolbar *bar = shown.bar;
    const std::pair<QAbstractButton *, Action> buttons[] = {
        {bar->previous(), Action::Previous}, {bar->next(), Action::Next},
        {bar->select(), Action::Select},     {bar->deselect(), Action::Deselect},
        {bar->rotateCCW(), Action::RotateCCW}, {bar->rotateCW(), Action::RotateCW},
        {bar->info(), Action::Info},         {bar->edit(), Action::Edit},
        {bar->copy(), Action::Copy},         {bar->share(), Action::Share},
        {bar->remove(), Action::Delete},     {bar->swap(), Action::Swap},
        {bar->restore(), Action::Restore},   {bar->fullView(), Action::FullView},
        {bar->allReviewed(), Action::AllReviewed},
    };
    // This button starts hidden, so it is shown before it is clicked like the others.
    bar->allReviewed()->show();
    for (const auto &[button, action] : buttons) {
        shown.actions.clear();
        button->click();
        EXPECT_EQ(shown.actions, QList<Action>{action}) << button->accessibleName().toStdString();
    }
    shown.actions.clear();
    // The layout control reports that the layout changed but not to what; the owner reads the
    // selected segment, which is already 2 by then.
    bar->layoutControl()->segment(2)->click();
    EXPECT_EQ(shown.actions, QList<Action>{Action::LayoutChanged});
    EXPECT_EQ(bar->layoutControl()->selectedSegment(), 2);
}

TEST(PreviewToolbar, ToolTipsNameTheKeyWhereThereIsOne)
{
    ShownBar shown;
    EXPECT_EQ(shown.bar->rotateCCW()->toolTip(), QStringLiteral("Rotate CCW (Ctrl+[)"));
    EXPECT_EQ(shown.bar->remove()->toolTip(), QStringLiteral("Delete (Ctrl+Backspace)"));
    EXPECT_EQ(shown.bar->swap()->toolTip(), QStringLiteral("Swap Thumbnails (Tab)"));
    // Buttons without a shortcut show just their name, with no empty brackets after it.
    for (QToolButton *bare : {shown.bar->copy(), shown.bar->share(), shown.bar->restore()})
        EXPECT_EQ(bare->toolTip(), bare->accessibleName());
    EXPECT_EQ(shown.bar->fullView()->accessibleName(), QStringLiteral("Full view"));
    EXPECT_TRUE(shown.bar->fullView()->toolTip().startsWith(QStringLiteral("Full view (F). Shift-F")));
    EXPECT_EQ(shown.bar->layoutControl()->segment(1)->toolTip(), QStringLiteral("Portraits: two side by side (V)"));
}

TEST(PreviewToolbar, AtTheSmallestWidthTheGroupsDoNotMeet)
{
    // 900 is also the preview window's minimum width, so the groups are at their closest here.
    ShownBar shown(900);
    // QRect::right is one less than the true edge, hence the + 1. The swap button ends at 596 and
    // "All Reviewed" starts at 686, which leaves 90 between them.
    EXPECT_EQ(shown.bar->swap()->geometry().right() + 1, 596);
    EXPECT_EQ(shown.bar->allReviewed()->geometry().left(), 686);
    // 858 + 32 = 890 leaves 10 to the right edge, and 5 + 24 + 5 fills the height of 34.
    EXPECT_EQ(shown.bar->fullView()->geometry(), QRect(858, 5, 32, 24));
    EXPECT_EQ(shown.bar->share()->x(), 364);
    EXPECT_EQ(shown.bar->remove()->x(), 400);
    // "All Reviewed" starts hidden, already in its place.
    EXPECT_TRUE(shown.bar->allReviewed()->isHidden());
    for (QWidget *child : shown.bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Children without an accessible name are not held to the common top of 5.
        if (!child->accessibleName().isEmpty()) {
            EXPECT_EQ(child->y(), 5) << child->accessibleName().toStdString();
        }
    }
}
