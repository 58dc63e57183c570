#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// A form section that folds: a header button (a turning arrow and the title), a wrapping
// summary under it, and its content, shown only while open. Clicking the header folds
// or unfolds it.
//
// Thread: main thread only.
class FoldingSection : public QWidget
{
    Q_OBJECT

public:
    FoldingSection(QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSummary(const QString &summary);
    QString summary() const;
    bool isOpen() const;
    void setOpen(bool open);

signals:
    // The user folded or unfolded it.
    void toggled(bool open);

private:
    QToolButton *m_header;
    QLabel *m_summary;
    QWidget *m_content;
};
