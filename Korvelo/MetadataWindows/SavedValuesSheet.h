#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The sheet in which a field's saved values are edited, one per line. "Save" stores the
// lines (trimmed, blank ones dropped) as the field's saved list; "Cancel" leaves it.
//
// Thread: main thread only.
class SavedValuesSheet : public QDialog
{
    Q_OBJECT

public:
    // Filled with the field's saved values; modal to `parent`'s window.
    SavedValuesSheet(const QString &field, QWidget *parent);

    const QString &field() const { return m_field; }
    QPlainTextEdit *text() const { return m_text; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void save();

    QString m_field;
    QPlainTextEdit *m_text;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
