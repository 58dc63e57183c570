#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTreeWidget>
#include <QUuid>
#include <QVariantAnimation>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

// The tree pane on its own, shown on the recommended answers with the backup drive too.
class TreePaneRows : public testing::Test
{
protected:
    void SetUp() override
    {
        o.setShowBackup(true);
        pane.resize(1100, 700);
        pane.show();
    }

    void addTopFolder(const QString &name)
    {
        FO::Setup answers = o.setup();
        answers.extras.append(FO::Setup::Extra{QUuid::createUuid(), name, "your own folder", true, {}});
        o.setSetup(answers);
    }
    QTreeWidget *tree(const QString &name) { return shownControls<QTreeWidget>(pane, name).value(0); }
    QTreeWidgetItem *row(QTreeWidget *in, const QString &path)
    {
        for (QTreeWidgetItemIterator it(in); *it; ++it)
            if ((*it)->data(0, TreePane::pathRole).toString() == path)
                return *it;
        return nullptr;
    }

    Defaults settings;
    FO::Organiser o{settings};
    TreePane pane{o};
};

// A folder's glow does not snap off: it fades over 0.8 seconds, on the fade's own clock.
TEST_F(TreePaneRows, aGlowFadesOutOverItsOwnEightTenthsOfASecond)
{
    QTreeWidget *main = tree("Main drive folders");
    addTopFolder("Private");
    ASSERT_TRUE(row(main, "/Private"));
    EXPECT_EQ(row(main, "/Private")->background(0).color(), TreePane::glowColour());

    addTopFolder("Prints"); // the new folder glows now; the one before fades
    auto *fade = pane.findChild<QVariantAnimation *>("Glow fading");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), 800);
    const auto glowAt = [&](int milliseconds) {
        fade->setCurrentTime(milliseconds);
        return row(main, "/Private")->background(0).color().alphaF();
    };
    EXPECT_NEAR(glowAt(0), 0.35, 0.01);
    const qreal halfway = glowAt(400);
    EXPECT_GT(halfway, 0.0);
    EXPECT_LT(halfway, 0.35 / 2) << "an ease-out fade has lost more than half by halfway";
    EXPECT_EQ(glowAt(800), 0.0);
    EXPECT_EQ(row(main, "/Prints")->background(0).color(), TreePane::glowColour());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pane.findChild<QVariantAnimation *>("Glow fading")) << "the fade ends with its animation";
    EXPECT_EQ(row(tree("Backup drive folders"), "/Prints")->background(0).color().alpha(), 0);
}

// Lines at the organiser's geometry: 26 points a level on the main drive, 20 on the backup;
// the name at 16.5 or 13.5 points, 5 or 3 points above and below; the folder drawn with
// the program's own symbol in the folder's colour, 8 points in.
TEST_F(TreePaneRows, rowsAreDrawnAtTheOrganisersGeometry)
{
    const struct
    {
        const char *drive;
        int indent;
        qreal namePoints;
        int padding;
        int symbol;
    } drives[] = {{"Main drive folders", 26, 16.5, 5, 17}, {"Backup drive folders", 20, 13.5, 3, 14}};
    for (const auto &drive : drives) {
        SCOPED_TRACE(drive.drive);
        QTreeWidget *folders = tree(drive.drive);
        ASSERT_TRUE(folders);
        QTreeWidgetItem *raws = row(folders, "/RAWS");
        ASSERT_TRUE(raws && raws->childCount());
        const QRect top = folders->visualItemRect(raws);
        const QRect inside = folders->visualItemRect(raws->child(0));
        EXPECT_EQ(inside.left() - top.left(), drive.indent);

        QFont name = folders->font();
        name.setPointSizeF(drive.namePoints);
        const int lineHeight = qCeil(std::max<qreal>(drive.symbol, QFontMetricsF(name).height()) + 2 * drive.padding);
        EXPECT_EQ(top.height(), lineHeight);

        // The symbol's box, 8 points in: drawn, and in the RAWS folder's blue alone.
        const QImage drawn = folders->viewport()->grab(top).toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = folders->viewport()->palette().color(QPalette::Base);
        int symbolPixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 8; x < 8 + drive.symbol; ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel == background)
                    continue;
                ++symbolPixels;
                EXPECT_GT(pixel.blue(), pixel.red()) << x << "," << y;
            }
        EXPECT_GT(symbolPixels, drive.symbol * drive.symbol / 4);
    }
}

} // namespace
