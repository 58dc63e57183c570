#pragma once

#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Library;
class OperationQueue;

// The cameras of an open sheet and their clock shots: the photos with a capture time
// grouped by camera (serial number, else model), each camera's newest and oldest photos
// searched for the camera clock on six threads, its middle ones only while it has none.
//
// Threads: main thread. The search's workers decide whether to look at a photo from the
// counts kept under the search's own lock, never by waiting on the main thread, so closing
// the sheet or quitting mid-search cannot deadlock; results are posted to the main thread.
class ClockSyncModel : public QObject
{
    Q_OBJECT

public:
    struct Camera
    {
        QString id;                    // serial number, else model (possibly empty)
        QString label;                 // "Ann · X100 (C3D4)"
        QList<int> photos;             // library positions in capture-time order
        QList<ClockSync::Shot> readings; // at most three
        QList<int> clockPhotos;        // where each reading came from
        int searched = 0;              // jobs of this camera reported

        // The seconds to add to the camera's times in the computer's zone, or none.
        std::optional<double> offset() const;
    };

    // Groups the library's photos and starts the search.
    explicit ClockSyncModel(const Library &library, QObject *parent = nullptr);
    // Drops the photos not started and waits for the few being read.
    ~ClockSyncModel() override;

    const QList<Camera> &cameras() const { return m_cameras; }
    bool isSearching() const { return m_searching; }
    int checked() const { return m_checked; }
    int total() const { return m_total; }
    // Photos not started yet are skipped without being read; they still count as checked.
    void cancel();

    // The camera label of a serial number and model: owner, model and the serial's tail.
    static QString label(const QString &serial, const QString &model);

signals:
    // Any of cameras(), isSearching() and checked() changed.
    void changed();

private:
    struct Search;
    void search(const Library &library);
    void record(int camera, std::optional<ClockSync::Reading> reading, const QDateTime &when, int photo);
    void finish();

    QList<Camera> m_cameras;
    bool m_searching = true;
    int m_checked = 0;
    int m_total = 0;
    std::shared_ptr<Search> m_search;
    std::unique_ptr<OperationQueue> m_queue;
};
