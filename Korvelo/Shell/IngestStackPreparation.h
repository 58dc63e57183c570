#pragma once

#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "KorveloCore/Analysis/StackPreparer.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

// An ingest run's stack preparation: one StackPreparer per folder whose sheet will stack
// the copies (the project's folder, whose cache all its sheets share, or the copy's own
// folder outside a project), each collecting faces into its project's faces file when
// the run asks for faces.
class IngestStackPreparation final : public IngestServices::StackPreparation
{
public:
    IngestStackPreparation(int threads, bool faces);

    // For IngestServices::stackPreparer.
    static std::shared_ptr<IngestServices::StackPreparation> make(int threads, bool faces);

    void add(const QString &copy) override;
    std::pair<int, int> progress() const override;
    void speedUp(int threads) override;
    void finish(std::function<void()> done) override;
    bool collectsFaces() const override { return m_faces; }

private:
    std::shared_ptr<StackPreparer> preparerFor(const QString &copy);

    int m_threads;
    const bool m_faces;
    mutable std::mutex m_lock; // guards the preparers and the width
    QHash<QString, std::shared_ptr<StackPreparer>> m_preparers; // by folder
};
