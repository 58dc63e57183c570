#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// Lists of 32-bit numbers in the analysis files' JSON.
namespace JsonNumbers {

QJsonArray toArray(const QList<float> &values);
// None unless the value is an array holding only numbers.
std::optional<QList<float>> floats(const QJsonValue &value);

} // namespace JsonNumbers
