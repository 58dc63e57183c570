#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One titled panel of the folder ingest window: a bold heading with an optional control at
// its right end, the section's rows stacked under it, on a faint rounded panel that fills
// the column's width while its content keeps to the leading edge. Holds no state of its
// own; the controls placed in it keep their own bindings.
//
// Thread: main thread only.
class PMSection : public QWidget
{
    Q_OBJECT

public:
    // `trailing` may be null: the title then stands alone on its line.
    PMSection(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    // Stacks `content` under the heading and the content added before.
    void addContent(QWidget *content);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_stack;
};
