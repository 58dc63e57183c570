#pragma once

#include "Platform/Desktop/DesktopApps.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

// The Launching page's choice of the external editor that Edit Photos opens photos in:
// the installed applications that open JPEG or camera RAW files, and "Choose…" for any
// other. The choice is the desktop file's path in "editorApp". The picker shows the
// editor Edit Photos would use (preferred()), or the file manager's choice when there is
// none; the program's own entry is never offered.
//
// Main thread only.
class EditorPicker : public QWidget
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("editorApp");

    explicit EditorPicker(QWidget *parent = nullptr);

    // The editor Edit Photos uses: the stored desktop file when it is there, else none
    // (each file then opens in the file manager's choice of application).
    static std::optional<QString> preferred();
    // What the list offers, in order: the stored choice (also a stale one, named after its
    // file), then the applications that open JPEG or RAW files sorted by name; each path
    // and each name once.
    static QList<DesktopApps::App> apps();

    // Asks for a desktop file; none when cancelled. Tests answer it.
    std::function<std::optional<QString>()> askForApp;

    QComboBox *list() const { return m_list; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    void fill();
    void choose();

    QComboBox *m_list;
    QPushButton *m_choose;
};
