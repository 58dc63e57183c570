/*
 * Copies the text between matches unchanged and expands the template at each match, reading it
 * from left to right. Inserted captures are not scanned again, so a "$" inside one stays a plain
 * character. Escaping puts a backslash before the two characters that expansion treats specially.
 */
#include "KorveloCore/Support/RegexTemplate.h"

namespace RegexTemplate {

namespace {

// How many digits a group reference may have: enough for the largest group number.
int groupDigits(int groupCount)
{
    int digits = 1;
    // Nine groups give one digit (10 < 10 fails) and ten give two (10 < 11 holds).
    for (qint64 magnitude = 10; magnitude < groupCount + 1 && digits < 20; magnitude *= 10)
        ++digits;
    return digits;
}

QString expand(const QString &replacementTemplate, const QRegularExpressionMatch &match, int groupCount)
{
    const int digits = groupDigits(groupCount);
    QString out;
    out.reserve(replacementTemplate.size());
    for (qsizetype at = 0; at < replacementTemplate.size(); ++at) {
        const QChar c = replacementTemplate.at(at);
        if (c == QLatin1Char('\\')) {
            // A lone backslash at the end of the template inserts nothing.
            if (++at < replacementTemplate.size())
                out += replacementTemplate.at(at);
            continue;
        }
        if (c != QLatin1Char('$')) {
            out += c;
            continue;
        }
        qsizetype end = at + 1;
        int group = 0;
        // With three groups one digit is allowed, so "$12" inserts group 1 followed by a plain
        // "2".
        while (end < replacementTemplate.size() && end - at <= digits) {
            const QChar digit = replacementTemplate.at(end);
            if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
                break;
            group = group * 10 + (digit.unicode() - '0');
            ++end;
        }
        if (end == at + 1) {
            out += c;
            continue;
        }
        if (group <= groupCount)
            out += match.captured(group);
        // The loop's own ++at then lands on the first character after the digits, also when the
        // group doesn't exist.
        at = end - 1;
    }
    return out;
}

} // namespace

QString replaceAll(const QString &text, const QRegularExpression &expression, const QString &replacementTemplate)
{
    const int groupCount = expression.captureCount();
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += expand(replacementTemplate, match, groupCount);
        copied = match.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString escaped(const QString &literal)
{
    QString out;
    out.reserve(literal.size());
    for (const QChar c : literal) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('$'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace RegexTemplate
