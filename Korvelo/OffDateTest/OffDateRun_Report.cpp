/*
 * Prints the model's current plan as text and saves pictures of the window. The functions change
 * nothing in the model, so what they show is as current as the plan at the time of the call;
 * callers that changed something wait for the new plan first. They need the window, so they can't
 * be used after end().
 */
#include "Korvelo/OffDateTest/OffDateRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

namespace {

QString label(IngestModel::OffDateChoice choice)
{
    switch (choice) {
    case IngestModel::OffDateChoice::leave: return QStringLiteral("Leave on card");
    case IngestModel::OffDateChoice::copy: return QStringLiteral("Copy, don't open");
    case IngestModel::OffDateChoice::copyOpen: return QStringLiteral("Copy and open");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so that
    // compilers which check enum switches can point out a new choice without a label.
    return QStringLiteral("Leave on card");
}

QString joinedOrNone(const QStringList &items)
{
    return items.isEmpty() ? QStringLiteral("none") : items.join(QStringLiteral(" | "));
}

} // namespace

void OffDateRun::report(const QString &title) const
{
    Autotest::print(QStringLiteral("— ") + title);
    for (const IngestSource &source : m_model->sources()) {
        QStringList groups;
        // value() gives an empty list for a card without off-date groups, and its line then ends
        // after the colon.
        for (const Replanning::OffDate &group : m_model->offDates().value(source.url))
            groups.append(m_model->offDateText(group.key, group.count) + QStringLiteral(" → ")
                          + label(m_model->offDateChoice(group.key)));
        Autotest::print(QStringLiteral("  ") + source.name() + QStringLiteral(": ") + groups.join(QStringLiteral("; ")));
    }
    Autotest::print(QStringLiteral("  copying %1 files (").arg(m_model->newFiles()) + SizeText::bytes(m_model->newBytes()) + u')');
    if (has(QStringLiteral("TREE"))) {
        for (const FolderTree::Row &row : m_model->tree().rows) {
            if (row.photos < 1)
                continue;
            // The indent shows the depth: 2 spaces at depth 0, 6 at depth 2. A folder left out
            // reads "[ ] NAME: 12 left on the card".
            Autotest::print(QString(2 + 2 * row.depth, u' ') + (row.leftOut ? QStringLiteral("[ ] ") : QStringLiteral("[x] "))
                            + row.name + QStringLiteral(": %1").arg(row.photos)
                            + (row.leftOut ? QStringLiteral(" left on the card") : QString()));
        }
    }
    Autotest::print(QStringLiteral("  blockers: ") + joinedOrNone(m_model->blockers()));
    Autotest::print(QStringLiteral("  warnings: ") + joinedOrNone(m_model->warnings()));
}

QString OffDateRun::clockSummary() const
{
    const CameraClocks &clocks = m_model->clocks();
    QStringList cameras;
    // A camera can be listed with an empty offset, which means that no clock shot was found for
    // it.
    for (const auto &[key, offset] : clocks.offsets().asKeyValueRange())
        cameras.append(clocks.cameraName(key) + u' ' + (offset ? ClockSync::describe(*offset) : QStringLiteral("no clock shot")));
    return cameras.join(QStringLiteral(", "));
}

void OffDateRun::snapshot(const QString &path)
{
    m_test.savePicture(m_window->grab().toImage(), path, QString());
}
