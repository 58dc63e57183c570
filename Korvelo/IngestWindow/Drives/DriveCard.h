#pragma once

#include <QString>
#include <QWidget>

class ElidedLabel;
class FreeSpaceLabel;
class QLabel;

// The small card that names where photos go: the drive's picture, a caption ("Copies to",
// "Backed up to"), the drive's name, the last two folders of the path (the full path on
// hover) and the drive's free space, kept current while the card is on screen.
//
// Thread: main thread only.
class DriveCard : public QWidget
{
    Q_OBJECT

public:
    DriveCard(const QString &title, const QString &folder, QWidget *parent = nullptr);

    // Shows another destination; its free space is measured again at once.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }

    QString driveName() const;
    QString foldersText() const;
    FreeSpaceLabel *freeSpace() const { return m_free; }

    // "Parent › Folder": the folder above and the folder itself.
    static QString lastTwoFolders(const QString &folder);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_folder;
    QLabel *m_icon;
    ElidedLabel *m_drive;
    ElidedLabel *m_folders;
    FreeSpaceLabel *m_free;
};
