#pragma once

#include "Korvelo/IngestModel/Clocks/ClockSearch.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class IngestModel;

// The camera clocks of one ingest: each camera's clock shot looked for among the photos of
// the model's chosen cards, and the offset found kept for the corrections of every later
// plan. The model owns it and replans after each change of the offsets.
//
// Threads: main thread, like its model. The search runs on a worker; a newer search or
// switching the option off drops an older one, which learns of it from atomics, so it
// never waits on the main thread (nor the main thread on it).
class CameraClocks : public QObject
{
    Q_OBJECT

public:
    // The seconds to add to each camera's capture times, by clock key; none for a camera
    // searched without a clock shot found.
    using Offsets = QMap<QString, std::optional<double>>;
    // A running clock search: photos looked at, photos to look at.
    struct Progress
    {
        int done = 0;
        int total = 0;
        friend bool operator==(const Progress &, const Progress &) = default;
    };
    // A camera without clock shot and how many files of the chosen cards it took.
    struct Missing
    {
        QString key;
        int photos = 0;
        friend bool operator==(const Missing &, const Missing &) = default;
    };

    explicit CameraClocks(IngestModel &model);
    ~CameraClocks() override;

    const Offsets &offsets() const { return m_offsets; }
    // Replans.
    void setOffsets(const Offsets &offsets);
    // Looks for clock shots of the cameras without offset yet (with `everything` through
    // all their photos, else their first and last 40) on the chosen cards.
    void find(bool everything);
    // The clock sync was switched on or off: the offsets are forgotten and, when on,
    // looked for afresh.
    void restart();
    const std::optional<Progress> &search() const { return m_search; }
    // The cameras of the plan that were searched, in key order.
    QStringList cameras() const;
    QString cameraName(const QString &key) const;
    QList<Missing> missing() const;

signals:
    void offsetsChanged();
    void searchChanged();

private:
    ClockSearch::Photos clockPhotos(bool everything) const;
    void land(quint64 generation, const ClockSearch::Photos &photos, const ClockSearch::Results &found);
    void setProgress(const std::optional<Progress> &progress);

    IngestModel &m_model;
    Offsets m_offsets;
    std::optional<Progress> m_search;
    quint64 m_generation = 0;
    // What a search's workers read to learn they are no longer wanted: written on the main
    // thread, so a search never waits on it.
    struct Wanted
    {
        std::atomic<quint64> generation = 0;
        std::atomic<bool> on = false;
    };
    std::shared_ptr<Wanted> m_wanted = std::make_shared<Wanted>();
};
