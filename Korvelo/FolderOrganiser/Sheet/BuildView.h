#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"
#include "Platform/Settings/Defaults.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// Build My Own: a walk of up to eight pages (where to start from, the cards, the drive and
// backup questions, the pathway, the folders around it, the Selects folder, and a check of
// where a photo lands), one at a time with Back and Next. The page shown is the model's
// build step, so it survives a visit to another screen; every control writes the answers
// at once and the page is made afresh from them.
class BuildView : public QWidget
{
    Q_OBJECT

public:
    BuildView(FO::Organiser &organiser, Defaults &settings, QWidget *parent = nullptr);

    // The keys of the pages this organiser shows, in order. A project already says where
    // its photos come from and go, and has a backup question only when it keeps a backup.
    static QStringList keysShown(const FO::Organiser &organiser);
    static QString title(const QString &key);
    // The build step that shows the page `key`; the last page when it isn't shown.
    static int stepOf(const FO::Organiser &organiser, const QString &key);
    // The list a client's folders paste box starts with.
    static QString examplePaste();
    // The first or second imaginary photo of the check page, said in words, as the
    // pathway's steps find it.
    static QString describe(const FO::Setup &setup, bool second);

private:
    struct StartingPoint
    {
        QString label;
        QString detail;
        FO::Setup setup;
    };

    // Words in the secondary tone, and a small heading over a group of controls.
    static QLabel *note(const QString &text, QWidget *parent);
    static QLabel *heading(const QString &text, QWidget *parent);

    QList<StartingPoint> startingPoints() const;
    void refresh();
    QWidget *content(const QString &key);
    QWidget *buttonRow(int step, int count);
    QWidget *startFrom();
    QWidget *question(const QString &key);
    QWidget *selects();
    // The folders page.
    QWidget *organise();
    void addNamed(QVBoxLayout *column, const QString &title, const QString &key, bool FO::Setup::*field);
    void addTopFolders(QVBoxLayout *column);
    void addFolderButtons(QVBoxLayout *column);
    // The check page.
    QWidget *check();
    void addPhotoChoices(QVBoxLayout *column);
    void addLanding(QVBoxLayout *column);

    FO::Organiser &m_organiser;
    Defaults &m_settings;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
    bool m_pasting = false;
    QString m_pasted = examplePaste();
};
