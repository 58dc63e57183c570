// The background half of drops and pastes: one file at a time off the main thread, the
// progress in the navigator's task list, and one report at the end.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/Sidebar.h"

#include <QMainWindow>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// An alert lists this many failures; the rest are counted in its message.
constexpr qsizetype listedFailures = 12;

// All rows of one run carry the same key, the one that endTask later takes to close the task.
TaskRow progressRow(const QString &key, const QString &title, double fraction)
{
    return TaskRow{.title = title, .fraction = fraction, .showsBar = true, .key = key};
}

} // namespace

// The steps run one after another in a single pool job, so they may share plain state among
// themselves without a lock. A step reports trouble by returning its text, and the steps after it
// still run. If this object is destroyed meanwhile, the remaining steps are carried out all the
// same, but neither finished nor the signal follows.
void FolderChanges::runFileTask(const QString &title, QList<FileStep> steps,
                                 std::function<void(const QStringList &failures)> finished)
{
    const QString key = TaskRow::runKey(QStringLiteral("files"));
    m_sheet.views().navigator->showTask(progressRow(key, title, 0));
    const QPointer<FolderChanges> self(this);
    QThreadPool::globalInstance()->start([self, key, title, steps = std::move(steps), finished = std::move(finished)] {
        QStringList failures;
        for (qsizetype index = 0; index < steps.size(); ++index) {
            if (const std::optional<QString> failure = steps[index]())
                failures.append(*failure);
            // Four steps give 0.25, 0.5, 0.75 and 1. An empty list never enters the loop, so there
            // is no division by zero.
            const double fraction = double(index + 1) / double(steps.size());
            // The pointer is tested inside the posted function, on the main thread, and not here
            // on the worker, where the object could vanish right after the test.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, title, fraction] {
                    if (self)
                        self->m_sheet.views().navigator->showTask(progressRow(key, title, fraction));
                },
                Qt::QueuedConnection);
        }
        // Posted to the same receiver after the progress updates, so it is delivered after them
        // and no late update can bring the ended row back.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, failures, finished] {
                if (!self)
                    return;
                self->m_sheet.views().navigator->endTask(key);
                finished(failures);
                emit self->fileTaskFinished();
            },
            Qt::QueuedConnection);
    });
}

void FolderChanges::reportBatch(const QStringList &failures, const QString &alertMessage, const QString &banner)
{
    if (failures.isEmpty()) {
        m_messages.showBanner(banner, true, false);
        return;
    }
    // Of 15 failures the first 12 are listed, one per line, so the message itself has to tell how
    // many files went wrong.
    const Alert alert{alertMessage, failures.mid(0, listedFailures).join(QLatin1Char('\n')), {QStringLiteral("OK")}};
    // An installed alert runner takes precedence, even in a self-test run; without one, a
    // self-test run only logs, as a modal alert would stop it waiting for a click.
    if (m_messages.alertRunner())
        m_messages.alertRunner()(alert);
    else if (m_window.selfTestRun())
        qWarning("Korvelo: %s: %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informative));
    else
        alert.runModal(m_window.window());
}

// Gives "1 file", "0 files" and "3 files"; it suits only nouns whose plural adds a plain s.
QString FolderChanges::counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}
