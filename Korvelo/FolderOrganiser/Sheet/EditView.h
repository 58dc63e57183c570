#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

class QVBoxLayout;

// Tweak Your Folders: one scrolling list of switches and choices over the answers, each
// written into the organiser at once so the tree beside redraws, and a way to add folders
// of one's own at the top of the project, a client's own list among them.
class EditView : public QWidget
{
    Q_OBJECT

public:
    explicit EditView(FO::Organiser &organiser, QWidget *parent = nullptr);

    // The list a client's folders paste box starts with.
    static QString examplePaste();

private:
    void refresh();
    void addSwitches(QVBoxLayout *column);
    void addBackupRow(QVBoxLayout *column);
    void addExtras(QVBoxLayout *column);
    void addAddControl(QVBoxLayout *column);
    QWidget *switchRow(const QString &title, const QString &detail, bool FO::Setup::*field);

    FO::Organiser &m_organiser;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
    bool m_pasting = false;
    QString m_pasted = examplePaste();
};
