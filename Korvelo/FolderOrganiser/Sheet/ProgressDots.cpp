#include "Korvelo/FolderOrganiser/Sheet/ProgressDots.h"

#include <QHBoxLayout>
#include <QLabel>

ProgressDots::ProgressDots(int index, int count, const QString &counter, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(5);
    for (int each = 0; each < count; ++each) {
        auto *dot = new QLabel(QStringLiteral("\u25CF"), this);
        dot->setAccessibleName(QStringLiteral("Page mark"));
        dot->setEnabled(each <= index);
        layout->addWidget(dot);
    }
    if (!counter.isEmpty()) {
        auto *words = new QLabel(counter, this);
        words->setAccessibleName(QStringLiteral("Page counter"));
        layout->addSpacing(6);
        layout->addWidget(words);
    }
    layout->addStretch(1);
}
