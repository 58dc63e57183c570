/*
 * Takes the pictures in three timed steps: start opens the test folder, showSheet brings up the
 * live sheet, and renderAll snapshots that sheet, dismisses it and goes on without it. From there
 * each picture comes from a widget built for that one render and passes through renderWidget into
 * the out folder. The form values start from a single read of the settings, which the fixed and
 * reply states copy and alter. The run is ended by the last statement of renderAll, so a new
 * render has to go before it.
 */
#include "Korvelo/Autotest/NewProjectRenders.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetTabs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Two of the lines are day lines, to go with the guide state's two days.
const QStringList guideDelivery{
    QStringLiteral("Day 1"),    QStringLiteral("Keynote"),   QStringLiteral("Breakouts"), QStringLiteral("Expo Floor"),
    QStringLiteral("Speakers"), QStringLiteral("Headshots"), QStringLiteral("Day 2"),     QStringLiteral("Workshops"),
    QStringLiteral("Panel"),    QStringLiteral("Networking"), QStringLiteral("Awards"),
};

// Printed by replySummary where a reply gives no name or no first day.
const QString enDash = QStringLiteral("\u2013");

// The form comes by value, so each call alters its own copy and the shared defaults stay as they
// were read.
NewProjectRenders::State named(NewProjectForm form, const QString &name, bool addDate)
{
    form.name = name;
    form.addDate = addDate;
    return {std::move(form), {}, QSize(560, 620)};
}

} // namespace

NewProjectRenders::NewProjectRenders(Autotest &test, QString out, std::function<QWidget *()> welcome)
    : QObject(&test)
    , m_test(test)
    , m_out(std::move(out))
    , m_welcome(std::move(welcome))
{
}

void NewProjectRenders::start()
{
    m_test.main.sheetTabs().open({m_test.folder}, false, false, false, false);
    // With `this` as the timer's context, the call is dropped if this object is destroyed within
    // the second.
    QTimer::singleShot(1s, this, [this] { showSheet(); });
}

void NewProjectRenders::showSheet()
{
    // The run may have ended while the timer was pending.
    if (m_test.isFinished())
        return;
    m_test.main.projectsAndPeople().showNewProject();
    QTimer::singleShot(2s, this, [this] { renderAll(); });
}

QList<std::pair<QString, NewProjectRenders::State>> NewProjectRenders::fixedStates(const NewProjectForm &defaults)
{
    NewProjectForm guide = defaults;
    guide.name = QStringLiteral("Northwind DevCon");
    guide.firstDay = QDateTime(QDate(2026, 11, 19), QTime(0, 0));
    guide.dateTouched = true;
    guide.days = 2;
    // The form holds its collections as one text, a line for each.
    guide.delivery = guideDelivery.join(u'\n');
    return {
        {QStringLiteral("newproject-name.png"), named(defaults, QStringLiteral("Northwind Summit"), true)},
        {QStringLiteral("newproject-dated.png"), named(defaults, QStringLiteral("Harbourside_2026-10-28"), true)},
        {QStringLiteral("newproject-nodate.png"), named(defaults, QStringLiteral("Harbourside 28 Oct"), false)},
        {QStringLiteral("newproject-guide.png"), {guide, {false, true}, QSize(600, 1300)}},
    };
}

NewProjectRenders::State NewProjectRenders::replyState(const NewProjectForm &defaults, const BriefImport::Reply &reply)
{
    NewProjectForm form = defaults;
    form.name = reply.name.value_or(QString());
    form.firstDay = reply.firstDay.value_or(QDateTime::currentDateTime());
    form.dateTouched = true;
    form.days = reply.days.value_or(1);
    form.delivery = reply.delivery.join(u'\n');
    form.reply = reply;
    return {std::move(form), {true, true}, QSize(600, 1700)};
}

QString NewProjectRenders::replySummary(const QString &fileName, const BriefImport::Reply &reply)
{
    const qsizetype daySets = reply.dayCount();
    // Each chained arg fills the lowest marker still left, so the numbers must follow in the order
    // %4 to %7.
    return QStringLiteral("brief %1: name %2, first day %3, days %4, %5 day sets, %6 collections, %7 checks")
        .arg(fileName, reply.name.value_or(enDash),
             reply.firstDay ? reply.firstDay->toString(QStringLiteral("yyyy-MM-dd")) : enDash)
        .arg(reply.days.value_or(0))
        .arg(daySets)
        .arg(reply.delivery.size() - daySets)
        .arg(reply.checks.size());
}

void NewProjectRenders::renderAll()
{
    if (m_test.isFinished())
        return;
    // Has to come before the loop below, which closes the sheet being pictured.
    m_test.snapshotSheet(QDir(m_out).filePath(QStringLiteral("newproject.png")));
    // Only visible, window-modal dialogs are dismissed, and by reject, so nothing in them is
    // accepted.
    for (QDialog *dialog : m_test.main.window()->findChildren<QDialog *>())
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            dialog->reject();

    // Read afresh: the date style and places are the user's as they stand now.
    const NewProjectForm defaults = NewProjectForm::fromSettings();
    for (const auto &[fileName, state] : fixedStates(defaults))
        render(state, fileName);
    // The factory must return a widget, as it is used unchecked; it is owned here and deleted when
    // renderAll returns.
    const std::unique_ptr<QWidget> welcome(m_welcome());
    // Rendered on its own, the content has no window behind it to paint a background.
    welcome->setAutoFillBackground(true);
    renderWidget(*welcome, welcome->sizeHint(), QStringLiteral("welcome.png"));
    render({defaults, {}, QSize(600, 520)}, QStringLiteral("brief-closed.png"));
    renderReplies(defaults);
    m_test.finish();
}

void NewProjectRenders::renderReplies(const NewProjectForm &defaults)
{
    // An unset variable gives no pieces and so no reply renders; a path holding a comma would be
    // split in two.
    const QStringList pieces = qEnvironmentVariable("BRIEF_REPLIES").split(u',', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const QString &piece = pieces[index];
        QFile file(piece);
        // A file that can't be opened and a text the parser turns down both end as no reply, and
        // the loop moves on to the next piece.
        const std::optional<BriefImport::Reply> reply =
            file.open(QIODevice::ReadOnly) ? BriefImport::parse(QString::fromUtf8(file.readAll())) : std::nullopt;
        if (!reply) {
            Autotest::print(QStringLiteral("brief ") + piece + QStringLiteral(": not read"));
            continue;
        }
        Autotest::print(replySummary(QFileInfo(piece).fileName(), *reply));
        Autotest::print(QStringLiteral("  ") + reply->delivery.join(QStringLiteral(" | ")));
        // Numbered by place in the list, failures included: if the second of three isn't read, the
        // files are brief-open-1 and brief-open-3.
        render(replyState(defaults, *reply), QStringLiteral("brief-open-%1.png").arg(index + 1));
    }
}

void NewProjectRenders::render(const State &state, const QString &fileName)
{
    // The view lives only for this call, so nothing may keep a pointer to it.
    NewProjectView view(state.form, state.opening);
    renderWidget(view, state.size, fileName);
}

void NewProjectRenders::renderWidget(QWidget &widget, QSize size, const QString &fileName)
{
    m_test.saveWidget(widget, size, QDir(m_out).filePath(fileName));
}
