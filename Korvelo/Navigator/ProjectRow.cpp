/*
 * Lays out a plain project row by fixed offsets within its constant height: the name and dates on
 * top, a tick box per stage below. It reads the stages and their flags through ProjectCard, so
 * both looks agree.
 */
#include "Korvelo/Navigator/ProjectRow.h"

#include "Korvelo/Navigator/CardPaint.h"
#include "Korvelo/Navigator/ProjectCard.h"

#include <QCheckBox>
#include <QLabel>

ProjectRow::ProjectRow(const Project &project, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(project.name);
    // The tick boxes' titles are read on the column's dark grey.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, CardPaint::white(0.85));
    setPalette(palette);
    QLabel *name = CardPaint::label(project.name, CardPaint::systemFont(12, QFont::DemiBold), CardPaint::white(0.95), this);
    name->setGeometry(6, height - 21 - 16, 150, 16);
    // Elided once the label has its font, as the cut depends on that font's metrics.
    name->setText(name->fontMetrics().elidedText(project.name, Qt::ElideRight, 150));
    QLabel *dates = CardPaint::label(project.datesText(), CardPaint::systemFont(10), CardPaint::white(0.62), this);
    dates->setGeometry(160, height - 22 - 14, 120, 14);

    int x = 4;
    for (const QString &stage : ProjectCard::stages) {
        auto *box = new QCheckBox(stage, this);
        box->setObjectName(project.folder + QLatin1Char('|') + stage);
        box->setAccessibleName(stage);
        box->setFont(CardPaint::systemFont(10));
        box->setChecked(ProjectCard::flag(project, stage));
        // The size must be settled before the move: a box 18 high goes to y = 40 - 2 - 18 = 20.
        box->adjustSize();
        box->move(x, height - 2 - box->height());
        x += box->width() + 6;
        m_boxes.append(box);
    }
}
