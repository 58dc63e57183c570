/*
 * Builds curl's option text line by line; each call appends to the same string, so options stand
 * in the order they were added.
 */
#include "KorveloCore/Delivery/CurlConfiguration.h"

#include "KorveloCore/Delivery/Uploader.h"

void CurlConfiguration::add(const QString &name, const QString &value, const QString &what)
{
    const bool breaksTheLine = value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0));
    if (breaksTheLine)
        throw Uploader::Failure(QStringLiteral("The %1 holds a line break or a NUL character, which can't be sent.").arg(what));
    m_text += name + QStringLiteral(" = ") + quoted(value) + QLatin1Char('\n');
}

void CurlConfiguration::add(const QString &option)
{
    m_text += option + QLatin1Char('\n');
}

QString CurlConfiguration::quoted(const QString &value)
{
    QString escaped = value;
    // Backslashes go first: the other way round, the one put before a quote would be doubled and
    // the quote would end the value.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
