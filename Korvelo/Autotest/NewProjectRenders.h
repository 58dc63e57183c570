#pragma once

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// "--newprojecttest": the New Project sheet as the main window's command shows it, then
// the sheet's view in fixed states, the welcome screen and one render per brief reply
// named in "BRIEF_REPLIES", each written as a PNG into the out folder; for each reply it
// also prints what the brief parser read. Renders are checked by eye and by the files
// being there; a picture not written is a finding.
//
// Main thread only. Made as a child of the driver, so it ends with the run.
class NewProjectRenders : public QObject
{
public:
    // `welcome` makes the welcome screen's content with a close action that does nothing;
    // the screen belongs to the shell, which hands it in.
    NewProjectRenders(Autotest &test, QString out, std::function<QWidget *()> welcome);

    // Opens the driver's folder; the sheet follows a second later, the renders two
    // seconds after that, then the run ends.
    void start();

    // One render of the view: the sheet's values and how its sections open.
    struct State
    {
        NewProjectForm form;
        NewProjectView::Opening opening;
        QSize size;
    };
    // The fixed states, in the order they are written, with their file names.
    static QList<std::pair<QString, State>> fixedStates(const NewProjectForm &defaults);
    // The render of a brief reply: its name, first day (else today) and days (else one),
    // its delivery lines, the reply attached, brief and collections open.
    static State replyState(const NewProjectForm &defaults, const BriefImport::Reply &reply);
    // "brief NAME: name …, first day …, days …, N day sets, N collections, N checks".
    static QString replySummary(const QString &fileName, const BriefImport::Reply &reply);

private:
    void showSheet();
    void renderAll();
    void renderReplies(const NewProjectForm &defaults);
    void render(const State &state, const QString &fileName);
    void renderWidget(QWidget &widget, QSize size, const QString &fileName);

    Autotest &m_test;
    const QString m_out;
    const std::function<QWidget *()> m_welcome;
};
