#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class OperationQueue;

// What the project panel shows of a project: the folders under its RAW folder (a day or a
// wedding each), counted and thumbnailed in the background one after another, and the
// project's other folders; and the four actions its owner binds.
//
// Both lists are made at once, on the main thread, when the model is made. The counting
// pass then runs on a worker of its own at low CPU priority ("korvelo.project-panel",
// one folder at a time, never dropped once started): before each folder the main thread
// reads `cancelled`, and each folder's result is applied there by its index, so the model
// changes only on the main thread and the main thread never waits for a scan. A model
// that goes mid-folder is not waited for either: its worker drops the folder at its next
// step (before a thumbnail, before publishing) and ends.
//
// Thread: main thread only.
class ProjectPanelModel : public QObject
{
    Q_OBJECT

public:
    struct Folder
    {
        QString url;
        QString title;
        QString subtitle;             // a day folder's date ("Sun 16 Jun"), else empty
        std::optional<qint64> count;  // photos in the folder and below; none while counting
        QList<QImage> thumbs;         // up to three, in the folder's order

        const QString &id() const { return url; }
    };

    explicit ProjectPanelModel(const Project &project, QObject *parent = nullptr);
    ~ProjectPanelModel() override;

    const Project &project() const { return m_project; }
    const QList<Folder> &folders() const { return m_folders; }
    const QList<Folder> &others() const { return m_others; }

    // Bound by the owner; each does nothing until then. `open` takes a folder and whether
    // its subfolders open too.
    std::function<void(const QString &folder, bool withSubfolders)> open = [](const QString &, bool) {};
    std::function<void()> findPeople = [] {};
    std::function<void()> findWords = [] {};
    std::function<void()> close = [] {};

    // Set by the owner when the panel goes: the pass counts no further folder (the one in
    // hand is still finished and published).
    bool cancelled = false;

    // Whether the background pass still has a folder in hand.
    bool isCounting() const { return m_counting; }

    // The middle item of each of `n` equal stretches of `items`; all of them when `n` is
    // at least their number.
    template<typename T>
    static QList<T> spread(const QList<T> &items, qsizetype n);

    // The date of a folder named "Day N" (N a whole number) counted from `firstDay`
    // ("Day 1" is the first day), as "EEE d MMM" in the user's locale; empty for any other
    // name or a day that gives no date.
    static QString daySubtitle(const QString &name, const QDateTime &firstDay);

signals:
    // A folder's count and thumbnails arrived.
    void folderChanged(int index);
    // The pass ended: after the last folder, or at the first folder after cancelling.
    void passEnded();

private:
    void countFrom(int index);
    void apply(int index, qint64 count, const QList<QImage> &thumbs);

    Project m_project;
    QList<Folder> m_folders;
    QList<Folder> m_others;
    bool m_counting = true;
    // Shared with the task in hand, which finishes after the model is gone.
    std::shared_ptr<OperationQueue> m_worker;
    // Set when the model goes, so the task in hand skips its remaining steps.
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

template<typename T>
QList<T> ProjectPanelModel::spread(const QList<T> &items, qsizetype n)
{
    const qsizetype count = items.size();
    if (n >= count)
        return items;
    QList<T> picked;
    if (n <= 0)
        return picked;
    const qsizetype offset = count / (2 * n);
    for (qsizetype k = 0; k < n; ++k)
        picked.append(items.at(k * count / n + offset));
    return picked;
}
