#pragma once

#include "Korvelo/IngestWindow/WhereTheyGo/FolderTreeListModel.h"
#include "KorveloCore/Projects/Project.h"

#include <QWidget>

#include <functional>

class DriveCard;
class FolderRowDelegate;
class QLabel;
class QListView;
class QPushButton;

// Where a project's hand-in goes: the drive it is copied to and the drive it is backed up
// to, each with its "Change…" button, and under them the folders the ingest makes or fills
// as one painted list with a tick box per folder, so a folder's photos can stay on the
// card; a legend of the folder symbols below. Holds no state of the ingest and reads no
// model: the where step hands it the values and the callbacks. A callback left out takes
// its controls away (the tick boxes, a "Change…" button).
//
// Thread: main thread only.
class WhereTheyGoView : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        FolderTreeListModel::OnTick onTick = {};
        std::function<void()> onChangeCopyTo = {};
        std::function<void()> onChangeBackup = {};
    };

    explicit WhereTheyGoView(QWidget *parent = nullptr);

    // Shows the project's drives and `tree`; `newPhotos` is the plan's number of new files.
    void setContent(const Project &project, const FolderTree &tree, int newPhotos, Callbacks callbacks);

    DriveCard *copyCard() const { return m_copyCard; }
    DriveCard *backupCard() const { return m_backupCard; }
    QLabel *noBackup() const { return m_noBackup; }
    QPushButton *copyChange() const { return m_copyChange; }
    QPushButton *backupChange() const { return m_backupChange; }
    QLabel *title() const { return m_title; }
    QLabel *newFiles() const { return m_newFiles; }
    QLabel *emptyNote() const { return m_empty; }
    QListView *list() const { return m_list; }
    const FolderTreeListModel &rows() const { return *m_rows; }
    FolderRowDelegate *delegate() const { return m_delegate; }

    // "Summit › RAW" when the project's files sit in a folder of their own inside it.
    static QString titleText(const Project &project, const QString &rootName);
    // "1,234 new files"; empty for none.
    static QString newFilesText(int newPhotos);

private:
    QWidget *drives();
    QWidget *treeBox();
    QWidget *legend();
    void showDrives(const Project &project, const Callbacks &callbacks);

    DriveCard *m_copyCard = nullptr;
    DriveCard *m_backupCard = nullptr;
    QLabel *m_noBackup = nullptr;
    QPushButton *m_copyChange = nullptr;
    QPushButton *m_backupChange = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_newFiles = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    FolderTreeListModel *m_rows = nullptr;
    FolderRowDelegate *m_delegate = nullptr;
    Callbacks m_callbacks;
};
