/*
 * Plays a second hand-in of the same cards into the project and prints the names and batches the
 * model plans for it. A fresh file is put on a card the run owns, the cards are read again, and
 * then one route is taken, with or without a folder plan. Each change to the model goes through
 * replanThen, so the next step sees the plan made after it. No start of an ingest is requested
 * here, so the routes only plan. They all end in closingLine, which finishes the run.
 */
#include "Korvelo/Autotest/ProjectRehearsal.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString targetBatch = QStringLiteral("01 Keynote");

} // namespace

void ProjectRehearsal::prepareHandIn()
{
    // A file that came onto the card since: only ever on a card folder of the run's own
    // drive, never on a real card in a reader. Written before the cards are read again,
    // so the second hand-in sees it.
    const QString &card = m_cards.first();
    if (!ProjectRehearsal::ownsCard(card, m_root)) {
        Autotest::print(QStringLiteral("card left untouched: ") + card);
    } else if (const QList<SourceFile> files = CardScanner::scan(card, IngestSettings::LockFilter::both); !files.isEmpty()) {
        // Placed beside the first scanned file, so it lands in a folder the scan is known to read.
        const QString added = QFileInfo(files.first().url).dir().filePath(QStringLiteral("ZZ_9999.NEF"));
        // QFile::copy does not overwrite: if the file is already there from an earlier run, it
        // returns false and the old file keeps its time.
        if (QFile::copy(files.first().url, added)) {
            QFile file(added);
            // setFileTime needs an open file, and ReadWrite opens it without emptying it, as
            // WriteOnly would.
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        }
    }
    m_model->reset();
    // Once the cards are read, an empty change goes through replanThen just to wait for the plan
    // made from them.
    m_test.waitFor(
        QStringLiteral("the cards to be read again"), {0ms, 100ms},
        [this] {
            // A card whose files have no value has not been read yet. With no sources at all the
            // test holds at once.
            return std::all_of(m_model->sources().cbegin(), m_model->sources().cend(),
                               [](const IngestSource &source) { return source.files.has_value(); });
        },
        [this] { replanThen([] {}, [this] { secondHandIn(); }); });
}

void ProjectRehearsal::secondHandIn()
{
    // A plan takes precedence: with both options set, the plan route still runs.
    if (m_environment.plan)
        handInWithPlan();
    else if (m_environment.keepUnfinished)
        closingLine();
    else
        handInWithoutPlan();
}

void ProjectRehearsal::handInWithoutPlan()
{
    replanThen(
        [this] {
            // The whole map is read, changed and set again, so the notes of other batches survive.
            IngestModel::TextMap notes = m_model->batchNotes();
            notes.insert(testBatch, QStringLiteral("Breakout"));
            m_model->setBatchNotes(notes);
        },
        [this] {
            Autotest::print(QStringLiteral("second hand-in: ") + plannedNames());
            // The note "Breakout" stays in force here; only the target is added, so the two
            // printed lines differ by that one choice.
            replanThen([this] { m_model->setBatchTarget({{testBatch, targetBatch}}); }, [this] {
                Autotest::print(QStringLiteral("add to 01:      ") + plannedNames());
                // Cleared before the next plan, so that what follows rests on the remembered batch
                // and not on the target chosen above.
                m_model->setBatchTarget({});
                // As a stop leaves it: the batch it was copying into, remembered.
                replanThen(
                    [this] {
                        // Goes straight into the settings, and the map replaces the whole value:
                        // during this plan there is one unfinished batch and no other.
                        Defaults::standard().setValue(IngestModel::Keys::unfinishedBatches,
                                                      QVariantMap{{m_model->unfinishedKey(testBatch), targetBatch}});
                    },
                    [this] {
                        Autotest::print(QStringLiteral("after a stop:   ") + plannedNames());
                        Autotest::print(QStringLiteral("carries on: ")
                                        + m_model->existingTarget(testBatch).value_or(QStringLiteral("none"))
                                        + QStringLiteral(" of ") + Autotest::printedList(m_model->existingBatches(testBatch)));
                        closingLine();
                    });
            });
        });
}

void ProjectRehearsal::handInWithPlan()
{
    // The key is taken from the model's first batch; testBatch stands in when the model has none.
    const QString key = m_model->batches().isEmpty() ? testBatch : m_model->batches().first().key;
    Autotest::print(QStringLiteral("plan batch key: ") + key);
    replanThen(
        [this, key] {
            IngestModel::TextMap notes = m_model->batchNotes();
            notes.insert(key, QStringLiteral("Breakout"));
            m_model->setBatchNotes(notes);
        },
        [this, key] {
            Autotest::print(QStringLiteral("second hand-in: ") + plannedNames());
            replanThen([this, key] { m_model->setBatchTarget({{key, targetBatch}}); }, [this] {
                Autotest::print(QStringLiteral("add to 01:      ") + plannedNames());
                closingLine();
            });
        });
}

// The counts are read from the last plan before anything is put back. restore has to come before
// finish, so that what it asks to keep is known when the run ends.
void ProjectRehearsal::closingLine()
{
    Autotest::print(QStringLiteral("again → new files: %1  blockers: ").arg(m_model->newFiles())
                    + Autotest::printedList(m_model->blockers()));
    restore();
    m_test.finish();
}

// `change` runs before this returns, so a reference is enough; `then` runs later and is therefore
// owned and moved on.
void ProjectRehearsal::replanThen(const std::function<void()> &change, std::function<void()> then)
{
    change();
    // The names are read from the plan this change asked for, never the one before it.
    m_test.afterReplan(*m_model, QStringLiteral("the ingest"), std::move(then));
}

QString ProjectRehearsal::plannedNames() const
{
    // Names follow the order of the plans and of the copies in them, card after card. Without
    // plans the result is empty.
    QStringList names;
    for (const SourcePlan &plan : m_model->plans())
        for (const PlannedCopy &copy : plan.copies)
            names.append(copy.name);
    return names.join(QStringLiteral(", "));
}

void ProjectRehearsal::restore()
{
    // The whole store goes back as the run found it; with "KEEP_UNFINISHED" the batches
    // this run left unfinished stay beside the user's own.
    if (!m_environment.keepUnfinished)
        return;
    // Settings hold a QVariantMap, so the typed map is turned back into the form in which the
    // entry was written.
    QVariantMap kept;
    const QMap<QString, QString> batches =
        keptUnfinished(Defaults::standard().value(IngestModel::Keys::unfinishedBatches), m_savedUnfinished, m_root);
    for (const auto &[key, folder] : batches.asKeyValueRange())
        kept.insert(key, folder);
    m_test.keepAs(IngestModel::Keys::unfinishedBatches, kept);
}
