/*
 * Lets code that opens, swaps and patches sheets run against one object that remembers what was
 * done to it. show(), install() and setLibrary() all end in the inherited `shown`, which library()
 * and isCurrent() read back, so the code under test sees the effect of its own calls. Most other
 * calls leave only words in `calls`, in the order they came; tasks and selectCells() leave no
 * trace. The reports it hands out write to the same list when they are run, so the object must
 * outlive them.
 */
#pragma once

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <utility>

// The window that the roles opening and patching sheets work in, for their tests on their
// own: the shown sheet and the grid are real, showing a tab or installing a library makes
// it the shown sheet, it is a self-test run (no question is asked), and the calls are noted
// as the words the tests expect.
class FakeSheetWindow : public FakeCullSheet,
                        public SheetShowing,
                        public CommandWindow,
                        public ParentWindow,
                        public SheetPictures,
                        public CellSelection,
                        public UserMessages,
                        public FailureBanner
{
public:
    std::unique_ptr<QMainWindow> mainWindow = std::make_unique<QMainWindow>();
    // Declared after the window and so destroyed before it. Should a test put the grid inside the
    // window, the grid then leaves its parent first and is not deleted twice.
    std::unique_ptr<GridView> sheetGrid = std::make_unique<GridView>();
    // The photos of the selected cells.
    QList<int> selection;
    QStringList calls;

    void note(const QString &call) override { calls << call; }
    // A sheet's name, or "untitled".
    static QString named(const std::shared_ptr<Library> &library)
    {
        return library ? library->displayName() : QStringLiteral("untitled");
    }

    const std::shared_ptr<Library> &library() const override { return shown; }
    // Replaces the null grid of FakeCullSheet with the real one.
    GridView *grid() const override { return sheetGrid.get(); }

    // Needs a tab, which is read without a check; its library may be null and is then noted as
    // "show untitled".
    void show(const std::shared_ptr<SheetTab> &tab, bool) override
    {
        shown = tab->library;
        calls << QStringLiteral("show ") + named(tab->library);
    }
    void restorePlace(const SheetTab &) override { calls << "restorePlace"; }
    // Only the new library counts here; the other arguments are ignored.
    void install(const std::shared_ptr<Library> &library, const std::shared_ptr<Library> &,
                 const std::optional<QSet<QString>> &, bool) override
    {
        shown = library;
        calls << QStringLiteral("install ") + named(library);
    }
    // Hands the same library back and connects nothing to it.
    std::shared_ptr<Library> wire(std::shared_ptr<Library> library) override { return library; }
    // Changes the shown sheet without a note, unlike show() and install().
    void setLibrary(std::shared_ptr<Library> library) override { shown = std::move(library); }
    // A library that is gone locks to null, so it matches only while no sheet is shown.
    bool isCurrent(const std::weak_ptr<Library> &library) const override { return library.lock() == shown; }
    bool homeShown() const override { return false; }
    void hideHome() override { calls << "hideHome"; }
    void setWindowTitle(const QString &title) override { calls << QStringLiteral("title ") + title; }

    QMainWindow *window() const override { return mainWindow.get(); }
    QWidget *keyWindow() override { return mainWindow.get(); }
    void showTask(const TaskRow &) override {}
    void endTask(const QString &) override {}
    bool selfTestRun() const override { return true; }
    ImagePipeline *pipeline() const override { return nullptr; }

    QList<int> actionPhotos() const override { return selection; }
    bool isStacked() const override { return false; }
    QList<int> selectedPhotos() const override { return selection; }
    void selectCells(const QSet<int> &) override {}

    void showBanner(const QString &message, bool, bool) override { calls << QStringLiteral("banner ") + message; }
    // Answers 0 at once, whatever the alert offers.
    int runAlert(const Alert &alert) override
    {
        calls << QStringLiteral("alert ") + alert.message;
        return 0;
    }
    void showError(const QString &title, const std::exception &) override { calls << QStringLiteral("error ") + title; }
    const AlertRunner &alertRunner() const override { return m_noRunner; }
    // The callback is dropped, so what should follow the answer does not run.
    void alertLater(Alert alert, std::function<void(int)>) override { calls << QStringLiteral("later ") + alert.message; }
    WriteReport bannerWhenWritten(const std::optional<QString> &banner) override
    {
        // Nothing is noted until the report is run. With the banner "Saved" and no failures it
        // notes "written Saved"; with failures "a" and "b" it notes "failed a; b" and leaves the
        // banner out.
        return [this, banner](const QStringList &failures) {
            calls << (failures.isEmpty() ? QStringLiteral("written ") + banner.value_or(QString())
                                         : QStringLiteral("failed ") + failures.join(QStringLiteral("; ")));
        };
    }
    std::function<void(const QString &)> redBanner() override
    {
        return [this](const QString &sentence) { calls << QStringLiteral("red ") + sentence; };
    }

private:
    // A member because alertRunner() returns a reference, which needs an object that lives on.
    AlertRunner m_noRunner;
};
