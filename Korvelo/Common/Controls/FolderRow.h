#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// A labelled form row naming a chosen folder by its place (placeText), or "Not set" in
// the dimmed style, with the full path as its tooltip, and a "Choose…" button. Choosing
// is the host's: the button calls `choose`, and the host sets the folder it got. The row
// never disables its own button.
//
// Thread: main thread only.
class FolderRow : public QWidget
{
    Q_OBJECT

public:
    FolderRow(const QString &label, std::function<void()> choose, QWidget *parent = nullptr);

    void setFolder(const std::optional<QString> &folder);
    QString placeShown() const;
    QPushButton *chooseButton() const { return m_choose; }

private:
    QLabel *m_place;
    QPushButton *m_choose;
};
