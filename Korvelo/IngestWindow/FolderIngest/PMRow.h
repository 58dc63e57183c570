#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One labelled line of a folder ingest section: a grey label in a column exactly 104
// points wide, then the row's controls, so every row of every section starts its controls
// at the same x position.
//
// Thread: main thread only.
class PMRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int labelWidth = 104;

    PMRow(const QString &label, QWidget *content, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QWidget *content() const { return m_content; }

private:
    QLabel *m_label;
    QWidget *m_content;
};
