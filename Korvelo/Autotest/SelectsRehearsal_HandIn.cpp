/*
 * Hands in the rehearsal's cards one at a time, each through its own ingest window. Each step ends
 * in a waitFor whose last argument is the next step: plan, notes, copy, backup, then the next
 * card. m_card counts the cards from 1 and, with m_window, carries the state from step to step.
 * After the last card, control passes to openDayOne.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"

#include <QFileInfo>

#include <algorithm>

void SelectsRehearsal::handIn()
{
    m_window = std::make_unique<IngestWindow>(QStringList{m_cards[m_card - 1]});
    IngestModel &model = m_window->model();
    // The sheet is the run's to open: the ingest opens nothing on it by itself.
    model.runner().setOnOpenInKorvelo([](const QStringList &, bool) {});
    m_window->show();
    m_window->lower();
    model.setProject(m_project);
    // The scan check alone also holds for an empty source list, so new files and batches are asked
    // for too. The waits borrow the model by reference, so m_window has to outlive them.
    waitFor(
        QStringLiteral("card %1's plan").arg(m_card),
        [&model] {
            const bool scanned = std::all_of(model.sources().cbegin(), model.sources().cend(),
                                             [](const IngestSource &source) { return source.files.has_value(); });
            return scanned && model.newFiles() >= 1 && !model.batches().isEmpty();
        },
        [this] { noteBatches(); });
}

void SelectsRehearsal::noteBatches()
{
    IngestModel &model = m_window->model();
    const QString note = m_card == 1 ? QStringLiteral("Keynote") : QStringLiteral("Breakout");
    // Starts from the notes already there, so keys outside the current batches keep theirs.
    IngestModel::TextMap notes = model.batchNotes();
    for (const BatchSummary::Batch &batch : model.batches())
        notes.insert(batch.key, note);
    model.setBatchNotes(notes);
    model.replan();
    // The line shows the plan the notes asked for, never the one before it.
    const quint64 asked = model.planGeneration();
    waitFor(QStringLiteral("card %1's plan with its notes").arg(m_card),
            [&model, asked] { return model.publishedPlanGeneration() >= asked; },
            [this] { startIngest(); });
}

void SelectsRehearsal::startIngest()
{
    IngestModel &model = m_window->model();
    QStringList batches;
    for (const BatchSummary::Batch &batch : model.batches())
        batches.append(batch.day + QStringLiteral(" → ") + batch.into + QStringLiteral("  [") + batch.owner + u']');
    Autotest::print(QStringLiteral("hand-in %1 (").arg(m_card) + QFileInfo(m_cards[m_card - 1]).fileName()
                    + QStringLiteral("): ") + batches.join(QStringLiteral(" | ")));
    // Blockers are only printed here; the start is requested either way.
    if (!model.blockers().isEmpty())
        Autotest::print(QStringLiteral("  BLOCKED: ") + Autotest::printedList(model.blockers()));
    model.requestStart();
    waitFor(QStringLiteral("card %1's copy").arg(m_card), [&model] { return model.isFinished(); }, [this] { afterCopy(); });
}

void SelectsRehearsal::afterCopy()
{
    status(QStringLiteral("after hand-in %1 copied").arg(m_card));
    waitFor(QStringLiteral("card %1's backup").arg(m_card), [this] { return backupIdle(); }, [this] { afterBackup(); });
}

void SelectsRehearsal::afterBackup()
{
    status(QStringLiteral("once its backup finished"));
    m_window->close();
    m_window.reset();
    // With two cards, m_card 1 becomes 2 and handIn runs again; at 2 the test 2 < 2 fails and the
    // run moves on to the sheet.
    if (m_card < m_cards.size()) {
        ++m_card;
        handIn();
        return;
    }
    openDayOne();
}
