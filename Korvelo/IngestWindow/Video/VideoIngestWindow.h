#pragma once

#include "Korvelo/IngestModel/Video/VideoIngestModel.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class HostedWindow;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VideoCardRow;

// The "Ingest Video" window's view: whether the clips go into folders or a project, and
// where; the cards with their cameras, videographers, roll folders, progress and reports;
// the Camera Clock tip; the status line and the start and stop of the copy. Everything it
// shows is worked out from its model whenever the model changes; its controls act on the
// model and nothing else.
//
// Thread: main thread only.
class VideoIngestWindow : public QWidget
{
    Q_OBJECT

public:
    // Asks for a folder with a title; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString &title)>;

    VideoIngestWindow(VideoIngestModel &model, std::function<void()> showClock, QWidget *parent = nullptr);

    // The window of the process, made on the first call with `extra` folders of clips
    // listed from the start, and kept with its model for the life of the process.
    static HostedWindow *make(const QStringList &extra, std::function<void()> showClock);

    VideoIngestModel &model() const { return m_model; }
    // The folder panel, unless a test answers in its place.
    FolderChooser chooseFolder;

private:
    QWidget *titleRow();
    QWidget *projectRows();
    QWidget *folderRows();
    QWidget *folderRow(const QString &label, bool optional, QLabel *&place, QPushButton *&none,
                       const std::function<void(const std::optional<QString> &)> &chosen);
    QWidget *clockTip();
    QWidget *bottomRow();
    void fillProjectMenu();
    void newProject();
    void addFolder();
    void startOrStop();
    void refresh();
    void refreshDestination();
    void refreshCards();
    void refreshBottom();

    VideoIngestModel &m_model;
    std::function<void()> m_showClock;

    QButtonGroup *m_mode = nullptr;
    QWidget *m_projectRows = nullptr;
    QPushButton *m_projectMenu = nullptr;
    QPushButton *m_newProject = nullptr;
    QLabel *m_projectLine = nullptr;
    QWidget *m_folderRows = nullptr;
    QLabel *m_destination = nullptr;
    QPushButton *m_destinationNone = nullptr;
    QLabel *m_backup = nullptr;
    QPushButton *m_backupNone = nullptr;
    QLabel *m_hint = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QMap<QString, VideoCardRow *> m_rows;
    QPushButton *m_addFolder = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_timelines = nullptr;
    QPushButton *m_start = nullptr;
};
