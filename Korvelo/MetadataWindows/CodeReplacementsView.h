#pragma once

#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The list of code-replacement files: which files are read, in which order (the lower of
// two files defining a code wins), which are switched on, a reload, and "Try:" showing at
// once what a sample becomes. Shown in a panel of its own (with "Done") and inside the
// settings window (without).
//
// The view shows the stored list and follows it: every change (a switch, a removal, an
// added file) is applied to the list as stored at that moment, and every view of it
// redraws when it changes, so two open views never undo each other's changes.
//
// Main thread only.
class CodeReplacementsView : public QWidget
{
    Q_OBJECT

public:
    // `close` runs after "Done" has stored and reloaded the list; with `showsDone` off
    // there is no "Done" (the settings page).
    CodeReplacementsView(CodeReplacements &table, std::function<void()> close, bool showsDone,
                         QWidget *parent = nullptr);

    // The steps of the controls, applied to the stored list, each followed by a reload.
    void addFiles(const QStringList &paths);
    void switchFile(int row, bool on);
    void removeFile(int row);
    // "Reload": reads every switched-on file again, changed or not.
    void reload();

    // What "Try:" shows: the sample with its codes replaced.
    QString trial() const;

private:
    // Applies `edit` to the list as stored now, stores it and reloads.
    void change(const std::function<void(QList<CodeReplacements::FileEntry> &files)> &edit);
    void showFiles();
    void showTrial();
    void chooseFiles();

    CodeReplacements &m_table;
    std::function<void()> m_close;
    QVBoxLayout *m_rows;
    QLineEdit *m_sample;
    QLabel *m_trial;
};
