/*
 * Exercises sheets presented over a parent widget: their size, their window flags and the close
 * action handed to the callback that builds the view. With fitting on, the sheet's height follows
 * the view's size hint between a smallest height and the given one, both at the start and when the
 * hint changes later; with it off the given size stands. The view here has a height the tests can
 * set, so they can drive both.
 */
#include "Korvelo/Common/Windows/Sheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view that asks for a given height.
class AskingView : public QLabel
{
public:
    explicit AskingView(int height)
        : QLabel(QStringLiteral("view"))
        , m_height(height)
    {
    }
    QSize sizeHint() const override { return {200, m_height}; }
    void ask(int height)
    {
        m_height = height;
        // Layouts work from the hint they last read, so the change has to be announced; the sheet
        // then reacts through posted events, not within this call.
        updateGeometry();
    }

private:
    int m_height;
};

// The height the view asks for and the height the sheet should end up with.
struct FittedCase
{
    int wanted;
    int sheetHeight;
};

class SheetFitting : public testing::TestWithParam<FittedCase>
{
};

TEST_P(SheetFitting, HeightFollowsTheViewBetweenTheSmallestAndTheGivenHeight)
{
    QWidget parent;
    parent.resize(900, 800);
    parent.show();
    const FittedCase fitted = GetParam();
    QDialog *sheet = Sheet::present(&parent, QStringLiteral("Fitted"), QSize(560, 470), true,
                                    [&](Sheet::Close) { return new AskingView(fitted.wanted); });
    EXPECT_EQ(sheet->size(), QSize(560, fitted.sheetHeight));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->accessibleName(), QStringLiteral("Fitted"));
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// With a given height of 470, a wish for 100 is raised to 160, 900 is cut to 470, and 300 lies
// between and is taken as it is.
INSTANTIATE_TEST_SUITE_P(Heights, SheetFitting,
                         testing::Values(FittedCase{100, 160}, FittedCase{900, 470}, FittedCase{300, 300}));

// Content that arrives after the sheet is up (a result from a worker) makes it taller,
// still within its bounds.
TEST(Sheet, AFittedSheetFollowsItsViewLater)
{
    QWidget parent;
    parent.resize(900, 800);
    parent.show();
    AskingView *view = nullptr;
    // The callback has run by the time present returns, so view is set for the calls below.
    QDialog *sheet = Sheet::present(&parent, QStringLiteral("Fitted"), QSize(560, 470), true, [&](Sheet::Close) {
        view = new AskingView(200);
        return view;
    });
    ASSERT_EQ(sheet->height(), 200);
    view->ask(320);
    // The second round delivers what was posted while the first was being handled; with one round
    // the new height might not have arrived yet.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sheet->height(), 320);
    view->ask(900);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sheet->height(), 470);
}

TEST(Sheet, WithoutFittingKeepsTheGivenSizeWhateverTheViewAsks)
{
    QWidget parent;
    QDialog *sheet = Sheet::present(&parent, QStringLiteral("Fixed"), QSize(620, 440), false,
                                    [](Sheet::Close) { return new AskingView(900); });
    EXPECT_EQ(sheet->size(), QSize(620, 440));
}

TEST(Sheet, CloseActionEndsTheSheetAndDoesNothingOnceTheParentIsGone)
{
    auto parent = std::make_unique<QWidget>();
    Sheet::Close close;
    QPointer<QDialog> sheet = Sheet::present(parent.get(), QStringLiteral("Closing"), QSize(300, 200), false,
                                             [&](Sheet::Close given) {
                                                 close = given;
                                                 return new QLabel;
                                             });
    EXPECT_TRUE(sheet->isVisible());
    close();
    // Closing hides the sheet at once, but the dialog object must still exist here to be asked.
    EXPECT_FALSE(sheet->isVisible());

    Sheet::Close orphaned;
    Sheet::present(parent.get(), QStringLiteral("Orphan"), QSize(300, 200), false, [&](Sheet::Close given) {
        orphaned = given;
        return new QLabel;
    });
    // The close action now outlives the parent its sheet belonged to; calling it must simply
    // return and not reach for a destroyed widget.
    parent.reset();
    orphaned();
}

} // namespace
