#include "Korvelo/FolderOrganiser/Setup.h"

namespace FO {

namespace {

const QString raws = QStringLiteral("raws");
const QString finalsKey = QStringLiteral("finals");
const QString selectsKey = QStringLiteral("selects");
const QString planParent = QStringLiteral("parent");
const QString stepPrefix = QStringLiteral("step:");

// Where the folders added inside the answers' folder `key` go in the plan's `inside`;
// absent for folders the plan has no place for (inside "Live Requests", a standard level,
// another added folder, an extra that is gone).
std::optional<QString> planKey(const QString &key, const QList<Setup::Extra> &extras)
{
    if (key == raws)
        return planParent;
    if (key == finalsKey || key == selectsKey)
        return key;
    if (key.startsWith(Setup::Extra::keyPrefix)) {
        for (const Setup::Extra &extra : extras) {
            if (extra.key() == key)
                return extra.name;
        }
        return std::nullopt;
    }
    if (key.startsWith(stepPrefix))
        return key;
    return std::nullopt;
}

} // namespace

FolderPlan Setup::folderPlan() const
{
    const Setup pathway = toCustom();
    FolderPlan plan;
    for (const Step &each : pathway.steps)
        plan.steps.append(each.planStep());

    for (auto it = pathway.inside.cbegin(); it != pathway.inside.cend(); ++it) {
        const std::optional<QString> key = planKey(it.key(), pathway.extras);
        if (key && !it.value().isEmpty())
            plan.inside[*key] += it.value();
    }
    for (const Extra &extra : pathway.extras) {
        if (!extra.kids.isEmpty())
            plan.inside[extra.name] = extra.kids + plan.inside.value(extra.name);
        plan.topFolders.append(extra.name);
    }

    if (pathway.parent)
        plan.parent = pathway.word(raws);
    if (pathway.finals)
        plan.finals = pathway.word(finalsKey);
    plan.selectsName = pathway.word(selectsKey);
    plan.selectsAt = pathway.selectsPlace();
    plan.selectsBy = pathway.selectsSort();
    plan.backupTogether = pathway.backupMode == BackupMode::together;
    plan.names = pathway.names;
    return plan;
}

Setup Setup::fromPlan(const FolderPlan &plan)
{
    Setup answers = blank();
    for (const FolderPlan::Step &each : plan.steps)
        answers.steps.append(Step::fromPlanStep(each));

    if (plan.parent)
        answers.words.insert(raws, *plan.parent);
    if (plan.finals)
        answers.words.insert(finalsKey, *plan.finals);
    answers.words.insert(selectsKey, plan.selectsName);
    answers.selectsAt = plan.selectsAt;
    answers.selectsBy = plan.selectsBy;
    answers.backupMode = plan.backupTogether ? BackupMode::together : BackupMode::after;
    answers.names = plan.names;

    for (const QString &name : plan.topFolders) {
        answers.extras.append(Extra{QUuid::createUuid(), name, QStringLiteral("your own folder"), true,
                                    plan.inside.value(name)});
    }
    for (auto it = plan.inside.cbegin(); it != plan.inside.cend(); ++it) {
        if (it.key() == planParent)
            answers.inside.insert(raws, it.value());
        else if (it.key() == finalsKey || it.key() == selectsKey || it.key().startsWith(stepPrefix))
            answers.inside.insert(it.key(), it.value());
    }
    answers.selects = true;
    answers.finals = plan.finals.has_value();
    answers.parent = plan.parent.has_value();
    return answers;
}

} // namespace FO
