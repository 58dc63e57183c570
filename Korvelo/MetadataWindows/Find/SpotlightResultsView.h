#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class SpotlightSearch;

// The "Search this computer" panel: the search field, the status line, the hits with
// their folders, and the buttons that show the chosen hit in the file manager or open it
// as a contact sheet.
//
// Main thread only.
class SpotlightResultsView : public QWidget
{
    Q_OBJECT

public:
    explicit SpotlightResultsView(SpotlightSearch &search, QWidget *parent = nullptr);

    // The selected hit's path; empty with none.
    QString selection() const;

private:
    void follow();
    void listHits();
    // Show and Open light while a hit is chosen.
    void showButtons();
    void open(const QString &path);

    SpotlightSearch &m_search;
    QLineEdit *m_field;
    QProgressBar *m_spinner;
    QLabel *m_status;
    QListWidget *m_list;
    QPushButton *m_show;
    QPushButton *m_open;
};
