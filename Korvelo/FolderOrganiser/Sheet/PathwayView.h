#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

class QVBoxLayout;

// Build My Own's pathway: the steps a photo goes down from the card to its folder, one
// row each in order, and a button for each kind of step the pathway doesn't have yet.
// Made afresh whenever the answers change, so the rows follow the steps.
class PathwayView : public QWidget
{
    Q_OBJECT

public:
    explicit PathwayView(FO::Organiser &organiser, QWidget *parent = nullptr);

private:
    void refresh();
    QWidget *endMarker(const QString &text, QWidget *parent);
    void addStepButtons(QVBoxLayout *column, QWidget *parent);

    FO::Organiser &m_organiser;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
};
