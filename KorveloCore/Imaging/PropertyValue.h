#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <optional>

// Typed look-ups in the property dictionaries of ImageSource, where a value of the wrong
// kind counts as missing.
namespace PropertyValue {

inline bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

inline std::optional<double> number(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return isNumber(value) ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// A number with no fraction.
inline std::optional<qint64> integer(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double && std::isfinite(value.toDouble())
        && value.toDouble() == std::trunc(value.toDouble()) && std::abs(value.toDouble()) < 9.0e18)
        return qint64(value.toDouble());
    return std::nullopt;
}

inline std::optional<QString> text(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
}

inline std::optional<QVariantList> numbers(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    for (const QVariant &element : list) {
        if (!isNumber(element))
            return std::nullopt;
    }
    return list;
}

// A number as the platform writes it: integers plainly, other values in the shortest
// form that reads back the same (72, 5.6).
inline QString numberText(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace PropertyValue
