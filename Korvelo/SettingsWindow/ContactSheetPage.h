#pragma once

#include "Korvelo/SettingsWindow/SettingsControls.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class VariablesMenu;

// The Contact Sheet page: how a new sheet is sorted and opened, wrap-around, the label
// lines under each thumbnail and the sheet's look. The label lines are edited as the
// settings window's state, which outlives the page while the window is open, and stored
// only by "Save Labels".
//
// Main thread only.
class ContactSheetPage : public QWidget
{
    Q_OBJECT

public:
    // `labels` (the label lines joined by line feeds) belongs to the window.
    explicit ContactSheetPage(QString &labels, QWidget *parent = nullptr);

    // The pop-up items shared with the Most Used page.
    static SettingsControls::Items sortItems();
    static const SettingsControls::Items &cullModeItems();

    // Appends a variable at the end of the text, a space before it unless the text is
    // empty or ends in a space or a line break.
    void insertVariable(const QString &token);
    // Stores the first three non-empty lines and tells the sheet to redraw its labels.
    void saveLabels();
    // The lines "Save Labels" stores for a text: the non-empty ones, at most three.
    static QStringList savedLines(const QString &text);
    // Shows the window's label text again after it changed elsewhere (a reset).
    void refresh();

    QPlainTextEdit *labelEditor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    VariablesMenu *variablesMenu() const { return m_variables; }

private:
    QString &m_labels;
    QPlainTextEdit *m_editor;
    QPushButton *m_save;
    VariablesMenu *m_variables;
};
