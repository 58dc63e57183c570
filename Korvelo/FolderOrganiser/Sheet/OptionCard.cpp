#include "Korvelo/FolderOrganiser/Sheet/OptionCard.h"

#include <QHBoxLayout>
#include <QLabel>

OptionCard::OptionCard(const QString &label, const QString &detail, bool recommended, bool on, QWidget *parent)
    : QPushButton(parent)
{
    QString text = label;
    if (recommended)
        text += QStringLiteral("   RECOMMENDED");
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    setAccessibleName(label);
    setAccessibleDescription(detail);
    setCheckable(true);
    setChecked(on);
    // The words sit in a label that lets clicks through, so they wrap inside the card.
    auto *words = new QLabel(text, this);
    words->setTextFormat(Qt::PlainText);
    words->setWordWrap(true);
    words->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = new QHBoxLayout(this);
    inside->setContentsMargins(11, 11, 11, 11);
    inside->addWidget(words);
    setMinimumHeight(words->sizeHint().height() + 22);
}
