#pragma once

#include "Platform/Text/TextOrder.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A user's named order for contact sheets: a primary and an optional secondary key, each a
// template text (variables in braces) evaluated for every photo and compared. All custom
// sorts live in the setting "customSorts"; nothing is cached between reads.
struct CustomSort
{
    QUuid id = QUuid::createUuid();
    QString name; // shown in menus and kept by the sheet that uses it
    QString primary;
    QString secondary; // empty: no secondary key
    bool reverseSecondary = false;

    friend bool operator==(const CustomSort &, const CustomSort &) = default;

    // The id is written as upper-case hexadecimal in 8-4-4-4-12 groups.
    QJsonObject toJson() const;
    // None unless all five keys are there with values of their types.
    static std::optional<CustomSort> fromJson(const QJsonObject &object);

    // The stored sorts; unset or damaged data gives none. Any thread.
    static QList<CustomSort> all();
    // Stores at most the first `limit` sorts. Any thread.
    static void setAll(const QList<CustomSort> &sorts);
    static constexpr int limit = 10;

    // An evaluated key text prepared once for many comparisons.
    class Key
    {
    public:
        explicit Key(const QString &text);
        // Negative, zero or positive as `this` sorts before, with or after `other`: as
        // numbers when both texts are numbers once trimmed of blanks, else in the file
        // manager's order.
        int compare(const Key &other) const;

    private:
        std::optional<double> m_number;
        TextOrder::Key m_text;
    };

    static int compare(const QString &a, const QString &b);
};
