#include "Korvelo/FolderOrganiser/Sheet/CardFlow.h"

#include "Korvelo/FolderOrganiser/Sheet/PictureParts.h"
#include "Korvelo/FolderOrganiser/Sheet/PulsingArrows.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Cards = FO::Setup::Cards;
using PictureParts::Thing;

// Fifteen thumbnails of a card's contact sheet, five a row, three of them chosen.
QWidget *contactSheet(QWidget *parent)
{
    auto *sheet = new QWidget(parent);
    sheet->setAccessibleName(QStringLiteral("Contact sheet"));
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(7);
    QColor chosenColour = TreePane::rawTint();
    chosenColour.setAlphaF(0.8f);
    QColor otherColour = PictureParts::secondaryColour(sheet);
    otherColour.setAlphaF(0.25f);
    for (int index = 0; index < 15; ++index) {
        auto *thumbnail = new QLabel(sheet);
        thumbnail->setFixedSize(45, 33);
        const bool chosen = std::ranges::find(CardFlow::chosen, index) != std::end(CardFlow::chosen);
        thumbnail->setAccessibleName(chosen ? QStringLiteral("Chosen photo") : QStringLiteral("Photo"));
        thumbnail->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px")
                                     .arg((chosen ? chosenColour : otherColour).name(QColor::HexArgb)));
        grid->addWidget(thumbnail, index / 5, index % 5);
    }
    return sheet;
}

// The arrows and the computer's drive they point at, the whole row sliding 20 points
// towards the drive and back with the pulse.
QWidget *wayToTheComputer(QWidget *parent)
{
    constexpr int glide = 20;
    auto *way = new QWidget(parent);
    way->setAccessibleName(QStringLiteral("Way to the computer"));
    auto *row = new QHBoxLayout(way);
    row->setSpacing(9);
    row->setContentsMargins(0, 0, glide, 0);
    auto *arrows = new PulsingArrows(TreePane::rawTint(), 30, way);
    row->addWidget(arrows);
    row->addWidget(PictureParts::symbol(Thing::internalDrive, 46, TreePane::rawTint(), way));
    QObject::connect(arrows, &PulsingArrows::pulsed, way, [row](qreal phase) {
        const int shift = qRound(glide * phase);
        row->setContentsMargins(shift, 0, glide - shift, 0);
        row->activate();
    });
    return way;
}

} // namespace

CardFlow::CardFlow(FO::Setup::Cards source, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Where photos come from"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addStretch(1);
    auto *sources = new QHBoxLayout;
    sources->setSpacing(10);
    sources->addStretch(1);
    const QColor secondary = PictureParts::secondaryColour(this);
    if (source != Cards::drive)
        for (int card = 0; card < 2; ++card)
            sources->addWidget(PictureParts::symbol(Thing::card, 52, secondary, this));
    if (source == Cards::drive || source == Cards::mix)
        sources->addWidget(PictureParts::symbol(Thing::drive, 52, secondary, this));
    sources->addStretch(1);
    column->addLayout(sources);
    column->addWidget(PictureParts::caption(source == Cards::mix     ? QStringLiteral("Cards and drives")
                                            : source == Cards::drive ? QStringLiteral("A drive or folder")
                                                                     : QStringLiteral("Your cards"),
                                            16, this));
    if (source == Cards::pick) {
        column->addWidget(PictureParts::symbol(Thing::down, 24, secondary, this));
        column->addWidget(contactSheet(this), 0, Qt::AlignHCenter);
        column->addWidget(PictureParts::caption(QStringLiteral("You pick from the card's contact sheet"), 16, this));
    }
    column->addWidget(wayToTheComputer(this), 0, Qt::AlignHCenter);
    column->addWidget(PictureParts::caption(source == Cards::pick ? QStringLiteral("Only the photos you chose are copied")
                                                                  : QStringLiteral("Every photo copied, then checked"),
                                            16, this));
    column->addStretch(1);
}
