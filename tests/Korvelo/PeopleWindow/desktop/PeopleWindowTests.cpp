// The People window as a user meets it, opened from the main window in a real X server:
// faces being found, the people appearing, a name typed on a tile, one head dropped on
// another. No embedding network is installed, so the people are those of photos whose
// faces the faces file already knows with fixed embeddings; the group photos being read
// alongside give faces but no people.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleTiles.h"
#include "Korvelo/PeopleWindow/PeopleView.h"
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "tests/support/PeopleFaces.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString samples = QStringLiteral(KORVELO_FACE_SAMPLES);

class PeopleWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!FaceDetector::available() || !QFile::exists(samples + QStringLiteral("/sample1.jpg")))
            GTEST_SKIP() << "the face detection model or the face samples are not installed (scripts/install-deps.sh)";
        project.name = QStringLiteral("Smith Wedding");
        project.folder = root.path();
        project.save();
        // Three people on three photos each, known already...
        QMap<QString, QList<int>> known;
        for (int person = 0; person < 3; ++person)
            for (int photo = 0; photo < 3; ++photo)
                known.insert(QStringLiteral("Portraits/p%1-%2.jpg").arg(person).arg(photo), {person});
        PeopleFaces::write(project.folder, known);
        // ...and twelve group photos to read.
        QDir().mkpath(root.filePath(QStringLiteral("Reception")));
        for (int copy = 0; copy < 12; ++copy)
            QFile::copy(samples + QStringLiteral("/sample%1.jpg").arg(copy % 6 + 1),
                        root.filePath(QStringLiteral("Reception/g%1.jpg").arg(copy, 2, 10, QLatin1Char('0'))));
    }

    PeopleView *openWindow()
    {
        delegate.main().projectsAndPeople().showPeople(project);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *hosted = qobject_cast<HostedWindow *>(window); hosted && hosted->isVisible())
                if (auto *view = qobject_cast<PeopleView *>(hosted->view()))
                    return view;
        return nullptr;
    }

    QStringList names(PeopleView *view) const
    {
        QStringList names;
        const QAbstractItemModel *tiles = view->grid()->model();
        for (int row = 0; row < tiles->rowCount(); ++row)
            names.append(tiles->index(row, 0).data(Qt::AccessibleTextRole).toString());
        return names;
    }

    QMessageBox *question() const
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Plain text dropped on the tile of `row`, as a drag from this or another program ends.
    void drop(PeopleView *view, const QString &text, int row)
    {
        QListView *grid = view->grid();
        const QPoint at = PersonTileDelegate::headRect(grid->visualRect(grid->model()->index(row, 0))).center();
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &dropped);
    }

    // Answers the merge question with the button of that title.
    void answer(const QString &button)
    {
        SCOPED_TRACE(button.toStdString());
        ASSERT_TRUE(Wait::until([this] { return question() != nullptr; }));
        QMessageBox *box = question();
        EXPECT_EQ(box->text(), QStringLiteral("Same person?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Their photos become one person's."));
        for (QAbstractButton *each : box->buttons())
            if (each->text() == button)
                return each->click();
        FAIL() << "no button " << button.toStdString();
    }

    QTemporaryDir root;
    Project project;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_F(PeopleWindow, ShowsFacesBeingFoundThenNamesAndMergesPeople)
{
    PeopleView *view = openWindow();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->window()->windowTitle(), QStringLiteral("People \u00B7 Smith Wedding"));
    const auto strip = [view] {
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Still finding faces: ")))
                return label->text();
        return QString();
    };
    ASSERT_TRUE(Wait::until([&] { return !strip().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Still finding faces: \\d+ of 12 photos\\. More people will appear\\.$"))
                    .match(strip())
                    .hasMatch())
        << strip().toStdString();
    const QString key = PeopleScanner::folderKey(project);
    ASSERT_TRUE(Wait::until([&] { return !PeopleScanner::shared().isRunning(key); }, std::chrono::seconds(120)));
    ASSERT_TRUE(Wait::until([&] { return names(view).size() == 3; }));
    EXPECT_TRUE(strip().isEmpty());
    EXPECT_EQ(names(view), QStringList(3, QStringLiteral("Unnamed person")));

    // A click on the name, a name and Return.
    QListView *grid = view->grid();
    view->window()->activateWindow();
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, PersonTileDelegate::nameRect(first).center());
    QLineEdit *field = nullptr;
    ASSERT_TRUE(Wait::until([&] {
        field = grid->viewport()->findChild<QLineEdit *>();
        return field && field->hasFocus();
    }));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    QTest::keyClicks(field, QStringLiteral("Ana"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(Wait::until([&] { return names(view).contains(QStringLiteral("Ana")); }));
    EXPECT_EQ(PeopleEdits::load(project.folder).names.values(), QStringList{QStringLiteral("Ana")});

    // Escape keeps the old name.
    const int ana = int(names(view).indexOf(QStringLiteral("Ana")));
    const QRect named = grid->visualRect(grid->model()->index(ana, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, PersonTileDelegate::nameRect(named).center());
    ASSERT_TRUE(Wait::until([&] {
        field = grid->viewport()->findChild<QLineEdit *>();
        return field && field->hasFocus() && field->isVisible();
    }));
    EXPECT_EQ(field->text(), QStringLiteral("Ana"));
    QTest::keyClicks(field, QStringLiteral("bel"));
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(Wait::until([&] { return !view->model().editing(); }));
    EXPECT_EQ(names(view)[ana], QStringLiteral("Ana"));
    EXPECT_EQ(PeopleEdits::load(project.folder).names.values(), QStringList{QStringLiteral("Ana")});

    // Text from another program asks too, and merging it changes nothing.
    drop(view, QStringLiteral("a note from elsewhere"), 0);
    answer(QStringLiteral("Merge"));
    // A head dropped on itself asks nothing; on another, Cancel leaves both.
    const QString second = grid->model()->index(1, 0).data(PeopleTiles::PersonRole).toString();
    drop(view, second, 1);
    drop(view, second, 0);
    answer(QStringLiteral("Cancel"));
    ASSERT_TRUE(Wait::until([&] { return !question(); }));
    EXPECT_EQ(names(view).size(), 3);

    drop(view, second, 0);
    answer(QStringLiteral("Merge"));
    ASSERT_TRUE(Wait::until([&] { return names(view).size() == 2; }));
    EXPECT_TRUE(names(view).contains(QStringLiteral("Ana")));
}
