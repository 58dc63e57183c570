#include "KorveloCore/Metadata/XMP.h"

#include <QHash>
#include <QXmlStreamReader>

namespace XMP {

namespace {

QString qualified(const Field &field)
{
    return field.prefix + QLatin1Char(':') + field.name;
}

bool isLineWhitespace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isWhitespace(QChar c)
{
    return isLineWhitespace(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

qsizetype startOfRun(const QString &text, qsizetype position, bool (*belongs)(QChar))
{
    while (position > 0 && belongs(text.at(position - 1)))
        --position;
    return position;
}

// The end of the tag that starts at `open` (just after its ">"), skipping ">" inside
// double-quoted attribute values; -1 when the tag never closes.
qsizetype tagEnd(const QString &text, qsizetype open)
{
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('>') && !quoted)
            return i + 1;
    }
    return -1;
}

// XML 1.0 allows no control characters but tab and line breaks, no U+FFFE or U+FFFF and
// no unpaired surrogate. Qt's stream reader lets some through that other readers reject.
bool holdsOnlyXmlCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

const QString &emptyPacket()
{
    static const QString packet = QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Korvelo\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>\n");
    return packet;
}

std::recursive_mutex &fileLock()
{
    static std::recursive_mutex lock;
    return lock;
}

QRegularExpression regex(const QString &pattern)
{
    static std::mutex cacheLock;
    static QHash<QString, QRegularExpression> cache;

    std::scoped_lock lock(cacheLock);
    auto found = cache.constFind(pattern);
    if (found != cache.constEnd())
        return *found;
    QRegularExpression compiled(pattern);
    // Compiles now, under the lock, so copies handed to other threads only ever match.
    compiled.optimize();
    Q_ASSERT_X(compiled.isValid(), "XMP::regex", qPrintable(compiled.errorString()));
    cache.insert(pattern, compiled);
    return compiled;
}

QString escape(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return escaped;
}

QRegularExpressionMatch attributeMatch(const Field &field, const QString &text)
{
    return regex(QStringLiteral("(?<=\\s)") + qualified(field) + QStringLiteral("\\s*=\\s*\"([^\"]*)\"")).match(text);
}

QRegularExpressionMatch elementMatch(const Field &field, const QString &text)
{
    const QString name = qualified(field);
    return regex(QLatin1Char('<') + name + QStringLiteral(">([^<]*)</") + name + QLatin1Char('>')).match(text);
}

std::optional<QString> value(const Field &field, const QString &text)
{
    QRegularExpressionMatch match = attributeMatch(field, text);
    if (!match.hasMatch())
        match = elementMatch(field, text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString set(const Field &field, const std::optional<QString> &newValue, const QString &text)
{
    QString result = text;
    if (const QRegularExpressionMatch attribute = attributeMatch(field, text); attribute.hasMatch()) {
        if (!newValue)
            return removeAttribute(field, text);
        result.replace(attribute.capturedStart(), attribute.capturedLength(),
                       qualified(field) + QStringLiteral("=\"") + escape(*newValue) + QLatin1Char('"'));
        return result;
    }
    if (const QRegularExpressionMatch element = elementMatch(field, text); element.hasMatch()) {
        const QString name = qualified(field);
        if (newValue) {
            result.replace(element.capturedStart(), element.capturedLength(),
                           QLatin1Char('<') + name + QLatin1Char('>') + escape(*newValue) + QStringLiteral("</") + name + QLatin1Char('>'));
        } else {
            const qsizetype begin = startOfRun(text, element.capturedStart(), isLineWhitespace);
            qsizetype end = element.capturedEnd();
            if (end < text.size() && text.at(end) == QLatin1Char('\n'))
                ++end;
            result.remove(begin, end - begin);
        }
        return result;
    }
    return newValue ? insertAttribute(field, *newValue, text) : result;
}

QString removeAttribute(const Field &field, const QString &text)
{
    const QRegularExpressionMatch attribute = attributeMatch(field, text);
    if (!attribute.hasMatch())
        return text;
    const qsizetype begin = startOfRun(text, attribute.capturedStart(), isWhitespace);
    QString result = text;
    result.remove(begin, attribute.capturedEnd() - begin);
    return result;
}

QString insertAttribute(const Field &field, const QString &newValue, const QString &text)
{
    const QList<TagRange> tags = openingTags(QStringLiteral("rdf:Description"), text);
    if (tags.isEmpty())
        return text;
    const QString declaration = QStringLiteral("xmlns:") + field.prefix + QLatin1Char('=');
    TagRange tag = tags.first();
    for (const TagRange &candidate : tags) {
        if (QStringView(text).sliced(candidate.begin, candidate.length()).contains(declaration)) {
            tag = candidate;
            break;
        }
    }
    const QString tagText = text.sliced(tag.begin, tag.length());
    const QString separator = attributeSeparator(tagText);
    QString insertion;
    if (!tagText.contains(declaration))
        insertion += separator + declaration + QLatin1Char('"') + field.namespaceUri + QLatin1Char('"');
    insertion += separator + qualified(field) + QStringLiteral("=\"") + escape(newValue) + QLatin1Char('"');

    const bool selfClosing = tagText.endsWith(QLatin1String("/>"));
    QString result = text;
    result.insert(tag.end - (selfClosing ? 2 : 1), insertion);
    return result;
}

QList<TagRange> openingTags(const QString &element, const QString &text)
{
    const QString opening = QLatin1Char('<') + element;
    const QString closing = QStringLiteral("</") + element;
    QList<TagRange> found;
    int depth = 0;
    qsizetype position = text.indexOf(QLatin1Char('<'));
    while (position >= 0) {
        const qsizetype end = tagEnd(text, position);
        if (end < 0)
            break;
        const QStringView tag = QStringView(text).sliced(position, end - position);
        if (tag.startsWith(opening)) {
            if (depth == 0)
                found.append({position, end});
            if (!tag.endsWith(QLatin1String("/>")))
                ++depth;
        } else if (tag.startsWith(closing)) {
            --depth;
        }
        position = text.indexOf(QLatin1Char('<'), end);
    }
    return found;
}

QString attributeSeparator(const QString &tagText)
{
    const QRegularExpressionMatch indented = regex(QStringLiteral("\\n([ \\t]+)[A-Za-z]")).match(tagText);
    return indented.hasMatch() ? QLatin1Char('\n') + indented.captured(1) : QStringLiteral(" ");
}

bool isWellFormed(const QString &text)
{
    if (!holdsOnlyXmlCharacters(text))
        return false;
    QXmlStreamReader reader(text.toUtf8());
    reader.setNamespaceProcessing(true);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

} // namespace XMP
