#include "Korvelo/Output/PrintRun.h"

#include "Korvelo/Output/PhotoPrint.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Drives/WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString couldNotSavePrint(const QString &target, int error)
{
    return QStringLiteral("Couldn't save \u201C%1\u201D: %2.")
        .arg(QFileInfo(target).fileName(), WriteFailure::cause(target, error));
}

// Claims a new hidden name beside `target` for the pages to go to; errno when the folder
// takes no file.
int claimPrintTemporary(const QString &target, QString &temporary)
{
    const QFileInfo info(target);
    temporary = info.absolutePath() + u'/' + PrintRun::temporaryPrefix
                + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'-' + info.fileName();
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// The PDF writer says nothing of a write that failed (a full drive): a complete file ends
// with its end-of-file marker.
bool printIsComplete(const QString &temporary)
{
    QFile file(temporary);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(std::max<qint64>(0, file.size() - 64)))
        return false;
    return file.readAll().contains("%%EOF");
}

// Checks the finished PDF, flushes it and renames it over the target, then flushes the
// folder so the new name survives a power cut; what went wrong, if anything.
std::optional<QString> putPrintInPlace(const QString &temporary, const QString &target)
{
    if (!printIsComplete(temporary))
        return QStringLiteral("Couldn't save \u201C%1\u201D: it was cut short; its drive may be full.")
            .arg(QFileInfo(target).fileName());
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : AtomicFile::syncData(fd);
    if (fd >= 0)
        ::close(fd);
    if (error == 0 && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error == 0)
        error = AtomicFile::syncFolder(QFileInfo(target).absolutePath());
    return error == 0 ? std::nullopt : std::optional(couldNotSavePrint(target, error));
}

} // namespace

PrintRun::PrintRun(Job job, std::shared_ptr<QPrinter> printer, QObject *parent)
    : QObject(parent)
    , m_job(std::move(job))
    , m_printer(std::move(printer))
{
}

PrintRun::~PrintRun()
{
    cancel();
}

void PrintRun::cancel()
{
    *m_cancelled = true;
}

void PrintRun::start()
{
    const QPointer<PrintRun> self(this);
    // The worker holds what it paints with, so the run may go (its window closed, the
    // program quitting) while a page is painted; it then stops at the page's end.
    QThreadPool::globalInstance()->start([self, job = m_job, printer = m_printer, cancelled = m_cancelled] {
        const Result result = paint(job, *printer, *cancelled, [self](int done, int pages) {
            MainThread::post([self, done, pages] {
                if (self)
                    emit self->progressed(done, pages);
            });
        });
        MainThread::post([self, result] {
            if (self)
                emit self->finished(result.outcome, result.error);
        });
    });
}

PrintRun::Result PrintRun::paint(const Job &job, QPrinter &printer, const std::atomic_bool &cancelled,
                                 const Progress &progress)
{
    const auto paintPages = [&] {
        return PhotoPrint::print(job.settings, job.photos, job.contexts, printer, [&](int done, int pages) {
            progress(done, pages);
            return !cancelled;
        });
    };
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        const bool painted = paintPages();
        if (cancelled)
            return {Outcome::cancelled, {}};
        if (!painted)
            return {Outcome::failed,
                    QStringLiteral("The pages couldn't be sent to the printer \u201C%1\u201D.").arg(printer.printerName())};
        return {Outcome::printed, {}};
    }
    const QString target = printer.outputFileName();
    QString temporary;
    if (const int error = claimPrintTemporary(target, temporary))
        return {Outcome::failed, couldNotSavePrint(target, error)};
    printer.setOutputFileName(temporary);
    const bool painted = paintPages();
    // Cancelled even after the last page: the user no longer wants the file.
    if (cancelled) {
        QFile::remove(temporary);
        return {Outcome::cancelled, {}};
    }
    // The PDF writer says no more than that it failed.
    const std::optional<QString> failure =
        painted ? putPrintInPlace(temporary, target) : std::optional(couldNotSavePrint(target, EIO));
    if (!failure)
        return {Outcome::printed, {}};
    QFile::remove(temporary);
    return {Outcome::failed, *failure};
}
