#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

// The picture that explains the question being asked about the first choices (where
// photos come from and go, the backup, who shoots, how many days, how cards are named),
// drawn from the answers so far, with a sentence under it. The destination's picture
// carries the button that picks the main folder, which changes only the place shown.
class IntroPicture : public QWidget
{
    Q_OBJECT

public:
    explicit IntroPicture(FO::Organiser &organiser, QWidget *parent = nullptr);

    // The questions a picture explains; for any other the tree shows.
    static bool explains(const QString &key);

    // Asks for the main folder and gives its place text; nullopt when cancelled. A folder
    // panel unless replaced (tests).
    std::function<std::optional<QString>()> chooseFolder;

private:
    void refresh();
    void fadeIn(QWidget *page);
    void fadeOut(QWidget *page);
    QWidget *picture(const QString &key);
    QWidget *dest();
    QWidget *backup();
    QWidget *team();
    QWidget *days();
    QWidget *names();
    // A picture's row, its sentence under it, and what comes after.
    QWidget *framed(QHBoxLayout *row, const QString &explanation, const QColor &colour = {});
    QWidget *from();
    QWidget *mainDrive(const QString &label);
    QString mainDriveLabel() const;
    QString mainDriveName() const;
    QString source() const;
    std::optional<QString> askForFolder();

    FO::Organiser &m_organiser;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
    QString m_shownKey;
};
