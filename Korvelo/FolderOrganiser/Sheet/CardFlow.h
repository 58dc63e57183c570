#pragma once

#include "Korvelo/FolderOrganiser/Setup.h"

#include <QWidget>

// Where the photos come from and how they reach the computer, for one answer: cards, a
// drive or folder, or both; for photos picked off the card, a contact sheet with a few
// chosen. Arrows towards the computer's drive pulse while it shows, gliding with the drive.
class CardFlow : public QWidget
{
    Q_OBJECT

public:
    explicit CardFlow(FO::Setup::Cards source, QWidget *parent = nullptr);

    // The contact sheet's thumbnails that stand for the chosen photos, counted from 0.
    static constexpr int chosen[] = {2, 6, 11};
};
