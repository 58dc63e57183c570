#pragma once

#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QPrinter;

// One print painted page by page on a worker, so the window answers while hundreds of
// pages render (each photo is decoded and scaled as its page comes). The run owns its
// printer: nothing else touches it meanwhile. A PDF ("Print to File") is written to a
// temporary beside the chosen file and put in its place, flushed, only once every page is
// in it, so a cancelled or failed run leaves no half-written file behind.
//
// Thread: made, started, cancelled and heard on the main thread; its signals come there.
class PrintRun : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        PrintSettings settings;
        QList<Photo> photos;
        QList<Variables::Context> contexts; // one per photo
    };

    enum class Outcome { printed, cancelled, failed };

    // The names of the temporaries a PDF is written to begin with this.
    static inline const QString temporaryPrefix = QStringLiteral(".kv-print-");

    PrintRun(Job job, std::shared_ptr<QPrinter> printer, QObject *parent = nullptr);
    // Cancels a run still going: its worker stops after the page it paints, writing nothing.
    ~PrintRun() override;

    void start();
    // Stops before the next page; the run then finishes as cancelled.
    void cancel();

signals:
    // After each page painted.
    void progressed(int done, int pages);
    // Once; `error` says why when failed.
    void finished(PrintRun::Outcome outcome, const QString &error);

private:
    struct Result
    {
        Outcome outcome;
        QString error;
    };
    using Progress = std::function<void(int done, int pages)>;

    // The worker's part: paints every page, then puts a PDF in place.
    static Result paint(const Job &job, QPrinter &printer, const std::atomic_bool &cancelled, const Progress &progress);

    Job m_job;
    std::shared_ptr<QPrinter> m_printer;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};
