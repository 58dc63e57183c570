#pragma once

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace FO {

// One step of a pathway the user builds by hand: the level (or the split) a photo's path
// goes through at that point. Its kinds are the folder plan's, so a step becomes a plan
// step field for field.
struct Step
{
    using Kind = FolderPlan::Step::Kind;

    QUuid id = {};
    Kind kind = Kind::date;
    QString name = {}; // empty or blank: the kind's default name
    int dateStyle = 0; // date steps: the folder plan's date forms, 0...4
    bool perStar = false; // rated steps: a folder per number of stars inside

    // A step as the user adds it: a new id, no name, the first date form.
    static Step made(Kind kind);

    static const QMap<Kind, QString> &defaultName();
    static const QMap<Kind, QString> &title();
    static const QMap<Kind, QString> &detail();
    static const QMap<Kind, QString> &icon();
    // The two invented photographers of the person examples, also the previews' team.
    static const QStringList &examplePeople();

    // The stored name, untrimmed, when it holds more than blanks; else the default name.
    QString word() const;
    // "step:" and the upper-case id, the same key the folder plan gives the step.
    QString key() const;
    bool isSplit() const;
    // The folder a sample photo lands in at this step, for the previews: the first sample
    // or the second.
    QString example(bool second) const;

    FolderPlan::Step planStep() const;
    static Step fromPlanStep(const FolderPlan::Step &step);

    // Every key written; every key required on reading, the id a UUID and the kind one
    // of the nine.
    QJsonObject toJson() const;
    static std::optional<Step> fromJson(const QJsonValue &json);

    bool operator==(const Step &) const = default;
};

} // namespace FO
