#pragma once

#include "Korvelo/IngestWindow/Shared/FooterText.h"
#include "Korvelo/IngestWindow/Shared/IngestLogWindow.h"

#include <QWidget>

class FooterLines;
class IngestModel;
class QPushButton;

// The wizard's bottom row, which carries the whole run: what is missing or what the run
// will do and "Start Copying"; the time left and "Stop"; the result and "Done". Keeps no
// state: every change of the model redraws it.
//
// Thread: main thread.
class IngestFooter : public QWidget
{
    Q_OBJECT

public:
    explicit IngestFooter(IngestModel &model, QWidget *parent = nullptr);

    // The model as the footer reads it now.
    FooterText::Facts facts() const;
    QStringList shownLines() const;
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *ingestVideoButton() const { return m_ingestVideo; }
    QPushButton *logButton() const { return m_log; }
    const IngestLogWindow &logWindow() const { return m_logWindow; }

private:
    void refresh();
    QPushButton *button(const QString &title);

    IngestModel &m_model;
    FooterLines *m_lines = nullptr;
    QPushButton *m_log = nullptr;
    QPushButton *m_openCopied = nullptr;
    QPushButton *m_openProject = nullptr;
    QPushButton *m_ingestVideo = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_start = nullptr;
    IngestLogWindow m_logWindow;
};
