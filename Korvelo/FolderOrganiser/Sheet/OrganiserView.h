#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"
#include "Platform/Settings/Defaults.h"

#include <QWidget>

class BuildView;
class EditView;
class Footer;
class GuideView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The frame of the organiser sheet: a header naming the screen, with "Start Again" and
// "Start from", over either the start screen or the working area (a design column beside
// the live folder tree, closed by the footer). Everything it switches on is read from
// the organiser model; it keeps no state of its own.
class OrganiserView : public QWidget
{
    Q_OBJECT

public:
    OrganiserView(FO::Organiser &organiser, Defaults &settings, QWidget *parent = nullptr);

    static QString title(FO::Organiser::Mode mode);

private:
    QWidget *buildHeader();
    QWidget *buildStartPage();
    QWidget *buildWorkPage();
    void refresh();
    void refreshStartChoices();

    FO::Organiser &m_organiser;
    Defaults &m_settings;
    QPushButton *m_startAgain = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_startFromLabel = nullptr;
    QComboBox *m_startFrom = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_startPage = nullptr;
    QWidget *m_workPage = nullptr;
    QStackedWidget *m_designColumn = nullptr;
    GuideView *m_guide = nullptr;
    EditView *m_edit = nullptr;
    BuildView *m_build = nullptr;
};
