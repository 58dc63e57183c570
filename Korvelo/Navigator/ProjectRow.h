#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QWidget>

class QCheckBox;

// A project in the navigator's projects list with the new look off: its name, its dates
// and one tick box per stage. Each box is named (objectName) after the project folder, "|"
// and its stage, which is all its handler needs to find the project again.
//
// Main thread only.
class ProjectRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 40;

    explicit ProjectRow(const Project &project, QWidget *parent = nullptr);

    const QList<QCheckBox *> &boxes() const { return m_boxes; }

private:
    QList<QCheckBox *> m_boxes;
};
