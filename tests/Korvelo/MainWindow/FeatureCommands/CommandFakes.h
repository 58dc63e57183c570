/*
 * Gives a feature command everything it talks to, so that it can be run without the controller. A
 * test sets the sheet, the chosen photos, the self-test flag and the alert answer, passes
 * neighbours() to the command and then reads `calls`. Most notes are a bare word such as "open" or
 * "email", which tells that a step was reached and in what order, but not with which arguments.
 * Work handed over is not carried out: no panel is made and no crop check reports back.
 */
#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/Seams/Window/OutputRuns.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

// Every neighbour of a command at once: the sheet and the window are real, the rest note
// their calls; alerts take the answer `answer`.
class CommandFakes : public CommandWindow,
                     public CommandTargets,
                     public UserMessages,
                     public SheetLoading,
                     public FileBatches,
                     public PanelShowing,
                     public OutputRuns
{
public:
    // One object in all seven places, each taking the base it needs, so it has to outlive the
    // command that uses it.
    CommandNeighbours neighbours() { return {*this, *this, *this, *this, *this, *this, *this}; }

    // Null until a test sets it, which is how a command meets a window with no sheet.
    std::shared_ptr<Library> shown;
    std::unique_ptr<QMainWindow> mainWindow = std::make_unique<QMainWindow>();
    bool selfTest = false;
    // Returned for each alert run through runAlert(), so a command that asks twice gets the same
    // answer twice.
    int answer = 0;
    QList<int> chosen;
    QStringList calls;

    const std::shared_ptr<Library> &library() const override { return shown; }
    QMainWindow *window() const override { return mainWindow.get(); }
    QWidget *keyWindow() override { return mainWindow.get(); }
    void showTask(const TaskRow &) override { calls << "tasks"; }
    // The same word as showTask(): the list shows that the tasks changed, not whether one began or
    // ended.
    void endTask(const QString &) override { calls << "tasks"; }
    bool selfTestRun() const override { return selfTest; }

    QList<int> opPhotos() const override { return chosen; }
    // Always holds a list, even an empty one, so the case of no value at all does not arise with
    // this fake.
    std::optional<QList<int>> needPhotos(const QString &) override { return chosen; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

    void showBanner(const QString &message, bool good, bool) override
    {
        // Only `good` picks the colour; the last flag is ignored, so a banner that is merely
        // informative is noted as "red: " too.
        calls << (good ? QStringLiteral("green: ") : QStringLiteral("red: ")) + message;
    }
    WriteReport bannerWhenWritten(const std::optional<QString> &) override
    {
        // Notes "written" when the report is run, with or without failures, and drops the banner
        // text.
        return [this](const QStringList &) { calls << "written"; };
    }
    int runAlert(const Alert &alert) override
    {
        calls << QStringLiteral("alert: ") + alert.message;
        return answer;
    }
    void showError(const QString &title, const std::exception &) override { calls << QStringLiteral("error: ") + title; }
    const AlertRunner &alertRunner() const override { return m_noRunner; }
    // Only the message is kept; the callback is not run.
    void alertLater(Alert alert, std::function<void(int)>) override { calls << QStringLiteral("later: ") + alert.message; }

    void open(const QStringList &, bool, bool, bool, bool) override { calls << "open"; }
    void rescan(const std::optional<QSet<QString>> &) override { calls << "rescan"; }

    void copyPhotos(const CopyModel &, const std::optional<QString> &) override { calls << "copy"; }
    void reportBatch(const QStringList &, const QString &, const QString &) override { calls << "report"; }

    // The function that would build the widget is not called and null comes back, so the command
    // gets no window to work on.
    HostedWindow *showPanel(const QString &key, const QString &, QSize,
                            const std::function<QWidget *(std::function<void()>)> &) override
    {
        calls << QStringLiteral("panel ") + key;
        return nullptr;
    }
    HostedWindow *openPanel(const QString &) const override { return nullptr; }
    void floatOverSheet(const QString &key) override { calls << QStringLiteral("float ") + key; }

    // The completion callback is dropped, so nothing a command does after the check will run.
    void checkSocialCrop(const QList<Photo> &, const std::optional<SocialSize> &, const QString &,
                         SocialCropDone) override
    {
        calls << "socialCrop";
    }
    void runEmail(const EmailSettings &, const QList<int> &, const std::shared_ptr<Library> &) override
    {
        calls << "email";
    }
    void runUpload(const UploadConnection &, bool, const QList<int> &, const std::shared_ptr<Library> &) override
    {
        calls << "upload";
    }

private:
    // Kept as a member so that alertRunner() can return a reference to it.
    AlertRunner m_noRunner;
};
