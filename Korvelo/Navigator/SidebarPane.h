#pragma once

#include <QFont>
#include <QWidget>

class QLabel;
class QPushButton;

// One pane of the navigator's column: a 22-pixel header bar (the pane's title on the left,
// up to two small buttons on the right) over the pane's list, which takes the rest.
//
// Main thread only.
class SidebarPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 22;
    // The faces of the header's title and of its buttons.
    static QFont titleFont();
    static QFont buttonFont();

    // `list` becomes the pane's child; `button` and `extra`, when given titles, are made
    // (the extra one to the left of the other).
    SidebarPane(const QString &title, QWidget *list, const QString &button = {}, const QString &extra = {},
                QWidget *parent = nullptr);

    // The pane's own title, whatever its label reads.
    QString title() const;
    QWidget *header() const { return m_header; }
    QLabel *label() const { return m_label; }
    QPushButton *button() const { return m_button; }
    QPushButton *extraButton() const { return m_extra; }
    QWidget *list() const { return m_list; }
    // Lays the header out again after its label or buttons changed.
    void relayout() { layOut(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *makeButton(const QString &title);
    void layOut();

    const QString m_title;
    QWidget *m_header;
    QLabel *m_label;
    QPushButton *m_button = nullptr;
    QPushButton *m_extra = nullptr;
    QWidget *m_list;
};
