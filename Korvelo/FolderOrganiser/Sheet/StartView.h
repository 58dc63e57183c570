#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QWidget>

class QPushButton;

// The organiser's first screen: "How would you like to set up your folders?" with two
// cards, Guide Me and Build My Own. A card sets the model up for its way of working and
// switches the mode; the window then shows that screen.
class StartView : public QWidget
{
    Q_OBJECT

public:
    explicit StartView(FO::Organiser &organiser, QWidget *parent = nullptr);

    void guideMe();
    void buildMyOwn();

private:
    QPushButton *card(const QString &title, const QString &subtitle, const QString &badge);

    FO::Organiser &m_organiser;
};
