/*
 * Reads curl's failure text by pattern alone.
 */
#include "KorveloCore/Delivery/CurlExit.h"

#include <QRegularExpression>

namespace CurlExit {

int code(const QString &said)
{
    // The first number in parentheses counts: "curl: (67) Access denied: 530" gives 67, not 530.
    static const QRegularExpression pattern(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch match = pattern.match(said);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString words(const QString &said)
{
    return QString(said).remove(QStringLiteral("curl: "));
}

} // namespace CurlExit
