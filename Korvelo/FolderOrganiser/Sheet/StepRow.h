#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QFrame>
#include <QUuid>

// One step of a hand-built pathway, framed: what it does, its own option (the date form,
// a folder per star) and buttons to move it up or down the pathway or take it out. It
// holds no copy of the step: it looks it up by id and writes the answers at once; a step
// no longer in the pathway draws nothing.
class StepRow : public QFrame
{
    Q_OBJECT

public:
    StepRow(FO::Organiser &organiser, QUuid id, QWidget *parent = nullptr);

    // The date forms offered for a date step, by dateStyle.
    static const QStringList &dateForms();

private:
    void build(int index);
    void addOption(const FO::Step &step);
    void edit(const std::function<void(QList<FO::Step> &steps, qsizetype index)> &change);

    FO::Organiser &m_organiser;
    const QUuid m_id;
};
