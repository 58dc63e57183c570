#pragma once

#include "Korvelo/IngestModel/Replanning.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class IngestModel;

// What stops an ingest from starting, and what deserves a look before it does, in plain
// sentences: read from the model and its last published plan, with the drive facts
// gathered with that plan on the worker, so nothing here waits on a drive.
//
// Threads: main thread, like its model.
class PlanChecks
{
public:
    explicit PlanChecks(const IngestModel &model);

    // Keeps the drive facts of a plan the model publishes.
    void setDrives(const Replanning::Result &result);
    // `free`: the bytes free in each destination folder, as measured with the plan.
    QStringList blockers(const QMap<QString, qint64> &free) const;
    QStringList warnings() const;

private:
    const Replanning::DriveFacts *drive(const QString &folder) const;
    QStringList projectBlockers() const;
    QStringList destinationBlockers() const;
    QStringList emptyFileWarnings() const;
    QStringList unnamedCameras() const;

    const IngestModel &m_model;
    QMap<QString, Replanning::DriveFacts> m_drives; // of the last published plan
    QMap<QString, QString> m_cardDrives;
    QMap<QString, QSet<QString>> m_cardsHolding; // destination → the chosen cards it lies on
};
