// The People window as a user meets it, opened from the main window in a real X server:
// faces being found, the people appearing, a name typed on a tile, one head dropped on
// another. The people are those of photos whose faces the faces file already knows with
// fixed embeddings, and, with the embedding network, those of the group photos being read
// alongside (without it they give faces but no people).
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleTiles.h"
#include "Korvelo/PeopleWindow/PeopleView.h"
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "tests/support/PeopleFaces.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString samples = QStringLiteral(KORVELO_FACE_SAMPLES);

// Answers the modal windows as they open, one step each, from inside their own event
// loops: a step looks at the modal window and says whether it answered it.
class ModalSteps : public QObject
{
public:
    using Step = std::function<bool(QWidget *modal)>;

    explicit ModalSteps(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!m_steps.isEmpty() && modal && m_steps.first()(modal))
                m_steps.removeFirst();
        });
        m_timer.start(50);
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<Step> m_steps;
    QTimer m_timer;
};

// A step pressing the message box's button of that title, noting what the box said.
ModalSteps::Step press(const QString &button, QStringList *said = nullptr)
{
    return [button, said](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        if (said)
            *said << box->text() << box->informativeText();
        for (QAbstractButton *each : box->buttons())
            if (each->text() == button) {
                each->click();
                return true;
            }
        return false;
    };
}

// A step choosing the file in the file dialog, noting the name it suggested.
ModalSteps::Step choose(const QString &path, QString *suggested = nullptr)
{
    return [path, suggested](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        if (suggested)
            *suggested = name->text();
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        return true;
    };
}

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
        PeopleFaces::write(project.folder, PeopleFaces::portraits(3, 3));
        // ...and twelve group photos to read.
        QDir().mkpath(root.filePath(QStringLiteral("Reception")));
        for (int copy = 0; copy < 12; ++copy)
            QFile::copy(samples + QStringLiteral("/sample%1.jpg").arg(copy % 6 + 1),
                        root.filePath(QStringLiteral("Reception/g%1.jpg").arg(copy, 2, 10, QLatin1Char('0'))));
    }

    PeopleView *openWindow(const Project &shown)
    {
        delegate.main().projectsAndPeople().showPeople(shown);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *hosted = qobject_cast<HostedWindow *>(window); hosted && hosted->isVisible())
                if (auto *view = qobject_cast<PeopleView *>(hosted->view()); view && view->model().project() == shown)
                    return view;
        return nullptr;
    }

    bool scanned(const Project &shown)
    {
        return Wait::until([&] { return !PeopleScanner::shared().isRunning(PeopleScanner::folderKey(shown)); },
                           std::chrono::seconds(120));
    }

    QPushButton *button(PeopleView *view, const QString &name)
    {
        for (QPushButton *each : view->findChildren<QPushButton *>())
            if (each->accessibleName() == name)
                return each;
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
    PeopleView *view = openWindow(project);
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
    ASSERT_TRUE(scanned(project));
    ASSERT_TRUE(Wait::until([&] { return strip().isEmpty() && names(view).size() >= 3; }));
    // With the embedding network the group photos' faces, each on two copies, are people too.
    const int people = int(names(view).size());
    if (FaceID::available())
        EXPECT_GT(people, 3);
    else
        EXPECT_EQ(people, 3);
    EXPECT_EQ(names(view), QStringList(people, QStringLiteral("Unnamed person")));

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
    EXPECT_EQ(names(view).size(), people);

    drop(view, second, 0);
    answer(QStringLiteral("Merge"));
    ASSERT_TRUE(Wait::until([&] { return names(view).size() == people - 1; }));
    EXPECT_TRUE(names(view).contains(QStringLiteral("Ana")));
}

// Two people named here travel in a People file to the next wedding, where their faces are
// recognised.
TEST_F(PeopleWindow, NamedPeopleAreExportedAndRecognisedInTheNextProject)
{
    PeopleEdits edits;
    edits.names.insert(QStringLiteral("Portraits/p0-0.jpg#0"), QStringLiteral("Ana"));
    edits.names.insert(QStringLiteral("Portraits/p1-0.jpg#0"), QStringLiteral("Bea"));
    edits.save(project.folder);
    PeopleView *view = openWindow(project);
    ASSERT_TRUE(view);
    ASSERT_TRUE(scanned(project));
    ASSERT_TRUE(Wait::until([&] { return view->model().named() == 2; }));

    const QString file = root.filePath(QStringLiteral("Smith Wedding People.kvpeople"));
    QStringList asked;
    QString suggested;
    ModalSteps exporting({press(QStringLiteral("Export\u2026"), &asked), choose(file, &suggested)});
    button(view, QStringLiteral("Export People\u2026"))->click();
    ASSERT_TRUE(Wait::until([&] { return exporting.done() && QFile::exists(file); }));
    EXPECT_EQ(asked.value(0), QStringLiteral("Export 2 named people?"));
    EXPECT_TRUE(asked.value(1).contains(QStringLiteral("It stays on your computer")));
    EXPECT_EQ(suggested, QStringLiteral("Smith Wedding People.kvpeople"));

    QTemporaryDir next;
    Project second;
    second.name = QStringLiteral("Jones Wedding");
    second.folder = next.path();
    second.save();
    PeopleFaces::write(second.folder, {{QStringLiteral("a.jpg"), {0}}, {QStringLiteral("b.jpg"), {0, 1}},
                                       {QStringLiteral("c.jpg"), {1}}});
    PeopleView *there = openWindow(second);
    ASSERT_TRUE(there);
    ASSERT_TRUE(scanned(second));
    QStringList reported;
    ModalSteps importing({choose(file), press(QStringLiteral("OK"), &reported)});
    button(there, QStringLiteral("Import People\u2026"))->click();
    ASSERT_TRUE(Wait::until([&] { return importing.done(); }));
    EXPECT_EQ(reported, QStringList({QStringLiteral("Imported 2 people"),
                                     QStringLiteral("Recognised here: Ana, Bea. Check them: rename anyone who's "
                                                    "wrong, and that name wins.")}));
    EXPECT_EQ(names(there), QStringList({QStringLiteral("Ana"), QStringLiteral("Bea")}));
}
