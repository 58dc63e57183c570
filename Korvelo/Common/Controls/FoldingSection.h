#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// A form section that folds: a title row (a chevron pointing right, or down while open,
// beside the title over a wrapping summary) above its content, shown only while open.
// A click anywhere on the title row folds or unfolds it; the row's accessible name is the
// title. Whether it starts or stays open is the host's choice (setOpen).
//
// Thread: main thread only.
class FoldingSection : public QWidget
{
    Q_OBJECT

public:
    FoldingSection(QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSummary(const QString &summary);
    QString summary() const;
    bool isOpen() const;
    void setOpen(bool open);
    // The summary stands for the content: shown only while the section is closed.
    void showSummaryOnlyWhileClosed();
    QWidget *content() const { return m_content; }

signals:
    // The user folded or unfolded it.
    void toggled(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleByUser();

    QToolButton *m_header;
    QLabel *m_summary;
    QWidget *m_content;
    bool m_summaryOnlyWhileClosed = false;
};
