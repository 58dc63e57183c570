#include "Korvelo/Common/Controls/LineEditHint.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The room a line edit keeps inside its words' width on each side (Qt's own margin).
constexpr int wordsMargin = 2;

// What a field takes around its words: its frame, the style's padding and its margins.
int chromeWidth(const QLineEdit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const QMargins margins = field.textMargins();
    return option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * wordsMargin;
}

} // namespace

namespace LineEditHint {

void show(QLineEdit &field, const QString &hint)
{
    field.setPlaceholderText(hint);
    const int needed = hint.isEmpty() ? 0 : field.fontMetrics().horizontalAdvance(hint) + chromeWidth(field) + 1;
    field.setMinimumWidth(needed);
}

} // namespace LineEditHint
