/*
 * Spreads an ingest's copies over one StackPreparer per folder and makes the group act as a single
 * preparation. add() finds or starts the folder's preparer; progress, width changes and the ending
 * then go through all of them. add() and finish() let go of the lock before they call a preparer.
 */
#include "Korvelo/Shell/IngestStackPreparation.h"

#include "KorveloCore/Projects/Project.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

IngestStackPreparation::IngestStackPreparation(int threads, bool faces)
    : m_threads(threads)
    , m_faces(faces)
{
}

std::shared_ptr<IngestServices::StackPreparation> IngestStackPreparation::make(int threads, bool faces)
{
    return std::make_shared<IngestStackPreparation>(threads, faces);
}

void IngestStackPreparation::add(const QString &copy)
{
    preparerFor(copy)->add(copy);
}

std::shared_ptr<StackPreparer> IngestStackPreparation::preparerFor(const QString &copy)
{
    const std::optional<Project> project = Project::containing(copy);
    const QString folder = project ? Project::standardised(project->folder) : QFileInfo(copy).absolutePath();
    const std::scoped_lock lock(m_lock);
    // For a new folder this puts in an empty pointer, which the test below fills under the same
    // lock, so two threads adding to one folder share one preparer.
    std::shared_ptr<StackPreparer> &preparer = m_preparers[folder];
    if (!preparer) {
        preparer = StackPreparer::start(folder, m_threads);
        // Faces are kept per project: a copy outside one has no faces file to go to.
        if (m_faces && project)
            preparer->setFaces(std::make_shared<FaceStore>(folder));
    }
    return preparer;
}

std::pair<int, int> IngestStackPreparation::progress() const
{
    const std::scoped_lock lock(m_lock);
    // Starts at 0 of 0, the answer without folders; 3 of 10 in one folder and 5 of 20 in another
    // give 8 of 30.
    std::pair<int, int> sum;
    for (const std::shared_ptr<StackPreparer> &preparer : m_preparers) {
        const auto [done, total] = preparer->progress();
        sum.first += done;
        sum.second += total;
    }
    return sum;
}

void IngestStackPreparation::speedUp(int threads)
{
    const std::scoped_lock lock(m_lock);
    // Kept for folders first seen later, whose preparers start with this width.
    m_threads = threads;
    for (const std::shared_ptr<StackPreparer> &preparer : m_preparers)
        preparer->speedUp(threads);
}

void IngestStackPreparation::finish(std::function<void()> done)
{
    QList<std::shared_ptr<StackPreparer>> preparers;
    {
        const std::scoped_lock lock(m_lock);
        preparers = m_preparers.values();
    }
    if (preparers.isEmpty()) {
        // Queued, so that done runs later on the main thread and never inside this call.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
        return;
    }
    // Every ending runs on the main thread, so the count needs no lock.
    auto left = std::make_shared<qsizetype>(preparers.size());
    for (const std::shared_ptr<StackPreparer> &preparer : preparers)
        preparer->finish([left, done] {
            // With three folders the count goes from 3 to 2, 1 and 0, and the last ending calls
            // done, once.
            if (--*left == 0)
                done();
        });
}
