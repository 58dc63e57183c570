// The user's corrections: names and merges, saved to the people edits and regrouped.
#include "Korvelo/PeopleWindow/PeopleModel.h"

#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/PeopleEdits.h"

void PeopleModel::save(const std::function<void(PeopleEdits &)> &change)
{
    PeopleEdits edits = PeopleEdits::load(m_project.folder);
    change(edits);
    edits.save(m_project.folder);
}

void PeopleModel::setName(const PeopleGrouper::Person &person, const QString &name)
{
    save([&](PeopleEdits &edits) { edits.name(person, name); });
    // The people change when the scanner's regroup says so.
    m_scanner.regroup(m_project);
}

void PeopleModel::merge(const QString &mergedID, const QString &intoID)
{
    if (mergedID == intoID)
        return;
    const std::optional<PeopleGrouper::Person> merged = person(mergedID);
    const std::optional<PeopleGrouper::Person> into = person(intoID);
    if (!merged || !into)
        return;
    save([&](PeopleEdits &edits) { edits.merge(*merged, *into); });
    m_scanner.regroup(m_project);
}
