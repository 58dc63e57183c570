/*
 * Each style starts from label(), which sets wrapping, accessible name, size and weight;
 * secondary() and problem() then recolour the result. Caption sizes and the secondary colour are
 * read once, when the label is made, so the parent needs its font and palette before that.
 */
#include "Korvelo/Shell/Home/TextStyles.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QLabel>

namespace TextStyles {

namespace {

qreal captionSize(const QWidget *widget)
{
    // A 10 point font gives 8.5. A font set in pixels reports -1, which stays negative here, and
    // label() then leaves the size alone.
    return widget->font().pointSizeF() * 0.85;
}

} // namespace

QLabel *label(const QString &text, QWidget *parent, qreal pointSize, int weight)
{
    auto *made = new QLabel(text, parent);
    made->setWordWrap(true);
    made->setAccessibleName(text);
    QFont font = made->font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    made->setFont(font);
    return made;
}

QLabel *secondary(const QString &text, QWidget *parent, bool caption)
{
    QLabel *made = label(text, parent, caption ? captionSize(parent) : 0);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    made->setPalette(palette);
    return made;
}

QLabel *problem(QWidget *parent)
{
    QLabel *made = label(QString(), parent, captionSize(parent));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, SystemColors::red());
    made->setPalette(palette);
    // Hidden explicitly, so showing the parent doesn't bring it up.
    made->hide();
    return made;
}

void showProblem(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setVisible(!text.isEmpty());
}

} // namespace TextStyles
