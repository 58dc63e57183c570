#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

class QVBoxLayout;

// The Selects folder's options: its name, where it goes (once at the top, or inside each
// folder of a level) and the levels below that place its picks are sorted by. Made from
// the answers as they stand and writing them at once; the screen that shows it makes it
// afresh when the answers change, so a place whose level went shows the first place.
class SelectsOptions : public QWidget
{
    Q_OBJECT

public:
    explicit SelectsOptions(FO::Organiser &organiser, QWidget *parent = nullptr);

private:
    void addPlaces(QVBoxLayout *column);
    void addSortChoices(QVBoxLayout *column);

    FO::Organiser &m_organiser;
};
