#include "Korvelo/ContactSheet/Library/CustomSort.h"

#include "KorveloCore/Metadata/EditingAids/StoredJson.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString settingsKey = QStringLiteral("customSorts");

// The blanks of the Unicode space separators and the tab; line breaks stay.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedOfBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Plain decimal or exponent notation over the whole text ("12", "-1.5", ".5", "2e3"); no
// words such as "inf" and no hexadecimal, which only look like numbers by accident.
bool isDecimal(QStringView text)
{
    qsizetype at = 0;
    const qsizetype end = text.size();
    if (at < end && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    qsizetype digits = 0;
    while (at < end && isDigit(text[at]))
        ++at, ++digits;
    if (at < end && text[at] == u'.') {
        ++at;
        while (at < end && isDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return false;
    if (at < end && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < end && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        qsizetype exponentDigits = 0;
        while (at < end && isDigit(text[at]))
            ++at, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return at == end;
}

std::optional<double> number(const QString &text)
{
    const QStringView trimmed = trimmedOfBlanks(text);
    if (!isDecimal(trimmed))
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // QStringView::toDouble uses the C locale
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QJsonObject CustomSort::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("primary"), primary},
        {QStringLiteral("secondary"), secondary},
        {QStringLiteral("reverseSecondary"), reverseSecondary},
    };
}

std::optional<CustomSort> CustomSort::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue primary = object.value(QStringLiteral("primary"));
    const QJsonValue secondary = object.value(QStringLiteral("secondary"));
    const QJsonValue reverseSecondary = object.value(QStringLiteral("reverseSecondary"));
    if (!id.isString() || !name.isString() || !primary.isString() || !secondary.isString()
        || !reverseSecondary.isBool())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull())
        return std::nullopt;
    CustomSort sort;
    sort.id = uuid;
    sort.name = name.toString();
    sort.primary = primary.toString();
    sort.secondary = secondary.toString();
    sort.reverseSecondary = reverseSecondary.toBool();
    return sort;
}

namespace {

// Whether every stored entry reads as a sort.
bool readsWhole(const QJsonArray &stored)
{
    return std::all_of(stored.begin(), stored.end(), [](const QJsonValue &value) {
        return value.isObject() && CustomSort::fromJson(value.toObject()).has_value();
    });
}

// A stored value that doesn't read whole (no list at all, or a damaged entry among good
// ones) holds the user's work that the new list would drop: it is kept under a dated key
// of its own before the new list replaces it.
void keepUndecodable(Defaults &settings)
{
    if (!settings.contains(settingsKey))
        return;
    const std::optional<QJsonArray> stored = StoredJson::array(settings, settingsKey);
    if (!stored || !readsWhole(*stored))
        settings.keepAside(settingsKey);
}

} // namespace

QList<CustomSort> CustomSort::all()
{
    QList<CustomSort> sorts;
    // Each sort on its own: one damaged entry must not hide the others from the Sort menu
    // and the panel, whose "Save" would then write over them.
    for (const QJsonValue &value : StoredJson::array(Defaults::standard(), settingsKey).value_or(QJsonArray())) {
        if (std::optional<CustomSort> sort = value.isObject() ? fromJson(value.toObject()) : std::nullopt)
            sorts.append(*sort);
    }
    return sorts;
}

void CustomSort::setAll(const QList<CustomSort> &sorts)
{
    Defaults &settings = Defaults::standard();
    keepUndecodable(settings);
    QJsonArray array;
    for (const CustomSort &sort : sorts.first(std::min<qsizetype>(sorts.size(), limit)))
        array.append(sort.toJson());
    settings.setValue(settingsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

CustomSort::Key::Key(const QString &text)
    : m_number(number(text))
    , m_text(text)
{
}

int CustomSort::Key::compare(const Key &other) const
{
    if (m_number && other.m_number) {
        if (*m_number == *other.m_number)
            return 0;
        return *m_number < *other.m_number ? -1 : 1;
    }
    return m_text.compare(other.m_text);
}

int CustomSort::compare(const QString &a, const QString &b)
{
    return Key(a).compare(Key(b));
}
