/*
 * Spells out control and direction characters in a name and fits the result into a label.
 * setFullText() keeps the whole visible form in m_full, and elide() cuts the shown text from it
 * anew on a changed text or a resize, so a widened label gets its letters back.
 */
#include "Korvelo/Common/Text/ShownText.h"

#include <QResizeEvent>

namespace {

bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString ShownText::visible(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // The pictures lie in code order from U+2400, so a tab (0x09) becomes U+2409; delete has
        // its own at U+2421.
        if (c < 0x20)
            shown.append(QChar(char16_t(0x2400 + c)));
        else if (c == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else if ((c >= 0x80 && c < 0xA0) || isDirectionControl(c) || c == 0x2028 || c == 0x2029)
            shown.append(QStringLiteral("<U+%1>").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        else
            shown.append(QString::fromUcs4(&c, 1));
    }
    return shown;
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const
{
    // Measured on m_full, not the cut text, so a shortened label still asks for its full width.
    return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
}

void ElidedLabel::setFullText(const QString &text)
{
    const QString shown = ShownText::visible(text);
    if (shown == m_full)
        return;
    m_full = shown;
    setToolTip(shown);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("M…M")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(m_full, m_mode, std::max(width(), 1)));
}
