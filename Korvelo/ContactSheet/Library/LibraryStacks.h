#pragma once

#include "Korvelo/ContactSheet/Library/Fingerprints.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Library;
class QTimer;
struct LibraryServices;

// A sheet's stacks: whether the sheet shows them, and the fingerprints of all its photos,
// found in the folder's cache or computed in the background, then grouped. A part of its
// Library, which it reads for the photos, folders and key.
//
// Threads: made, used and released on the main thread with its Library. Prints are
// computed on a queue of the stacks' own; progress and the result come back through the
// main thread's event loop.
class LibraryStacks
{
public:
    // Both must outlive the stacks; the Library holds them and the services they read.
    LibraryStacks(const Library &sheet, const LibraryServices &services);
    // Cancels a running computation.
    ~LibraryStacks();
    LibraryStacks(const LibraryStacks &) = delete;
    LibraryStacks &operator=(const LibraryStacks &) = delete;

    bool isStacked() const { return m_stacked; }
    void setStacked(bool stacked) { m_stacked = stacked; }
    const QList<QList<int>> &stacks() const { return m_stacks; }
    bool isReady() const { return m_ready; }
    // Prints computed so far by the running stacking, or files prepared by the ingest it
    // follows.
    int progress() const { return m_progress; }
    const QList<std::optional<Fingerprints::Entry>> &entries() const { return m_entries; }

    // Finds the stacks in the background unless that is running, done, or waiting for an
    // ingest that prepares the same folder.
    void start();
    // The user moved through the photos: stacking pauses and resumes 0.6 s after the last
    // move.
    void browsing();
    // Stops the running computation at the next print; its result never arrives.
    void cancel();

    // Parallel fingerprint computations: 2 below 4 processors, half of them up to 15, 8
    // from 16.
    static int threads();
    static int threads(int processors);
    // The folder that names the fingerprint cache a sheet uses: the project's folder when
    // all its folders lie in one project, the folder itself for a one-folder sheet, else
    // "/Korvelo combined sheets/" and the key (a name only; no such folder exists). Any
    // thread.
    static QString cacheFolder(const QStringList &folders, const QString &key);
    static QString cacheFolder(const QStringList &folders, const QString &key, const LibraryServices &services);

    std::function<void()> onProgress; // main thread: progress() changed
    std::function<void()> onReady;    // main thread: stacks() is complete

private:
    class EntryBox;
    struct Run;

    void follow(const std::shared_ptr<Fingerprints::Preparation> &preparation);
    void startRun(const QString &cacheFolder);
    void install(QList<QList<int>> stacks, QList<std::optional<Fingerprints::Entry>> entries);
    void setProgress(int progress);

    const Library &m_sheet;
    const LibraryServices &m_services;
    bool m_stacked = false;
    QList<QList<int>> m_stacks;
    QList<std::optional<Fingerprints::Entry>> m_entries;
    bool m_ready = false;
    int m_progress = 0;
    std::shared_ptr<Run> m_run; // the running stacking, if any
    bool m_waitingForIngest = false;
    std::unique_ptr<QTimer> m_ingestProgress;
};
