/*
 * Turns nested QVariant maps into libplist node trees and then into binary bytes, and back. Each
 * direction recurses through one function that chooses by type and hands maps to a dictionary
 * helper, which calls it again for the values. A single value that can't be converted fails the
 * whole conversion, since every level passes the failure up. A child node belongs to its parent
 * once added, so a Node holds only a tree whose top has no parent yet.
 */
#include "KorveloCore/Support/PropertyList.h"

#include <QDateTime>
#include <QVariantList>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00 UTC.
constexpr qint64 referenceDate = 978307200;

// Frees a node together with everything below it, so it must never be given a node that already
// sits in a dictionary or array.
struct NodeFree
{
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// A text libplist allocated for the caller.
QString taken(char *text)
{
    const QString value = QString::fromUtf8(text);
    std::free(text);
    return value;
}

plist_t encoded(const QVariant &value);

// The dictionary takes ownership of each item it is given. On a failed value the Node frees the
// half-built tree, items already added included; on success release() hands the tree to the
// caller.
plist_t encodedDictionary(const QVariantMap &map)
{
    Node node(plist_new_dict());
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        plist_t item = encoded(entry.value());
        if (!item)
            return nullptr;
        plist_dict_set_item(node.get(), entry.key().toUtf8().constData(), item);
    }
    return node.release();
}

// Splits the time into whole seconds, rounded down, and microseconds, so that the second part is
// never negative even before 2001. For 1500 ms before the reference date, seconds is -((1500 +
// 999) / 1000) = -2 and the rest is (-1500 + 2000) * 1000 = 500000 microseconds.
plist_t encodedDate(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch() - referenceDate * 1000;
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // The node keeps its seconds in 32 bits, which reach about 68 years either side of 2001; a
    // date beyond that fails the encoding instead of wrapping.
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return nullptr;
    return plist_new_date(int32_t(seconds), int32_t((ms - seconds * 1000) * 1000));
}

plist_t encoded(const QVariant &value)
{
    // The exact type decides, with no attempt at conversion: an unsigned 64-bit number or a float
    // ends in the default case and fails.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        // Stored as 64 bits; a negative number comes back through the same cast.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime:
        return encodedDate(value.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Node node(plist_new_array());
        for (const QVariant &element : value.toList()) {
            plist_t item = encoded(element);
            if (!item)
                return nullptr;
            plist_array_append_item(node.get(), item);
        }
        return node.release();
    }
    case QMetaType::QVariantMap:
        return encodedDictionary(value.toMap());
    default:
        return nullptr;
    }
}

std::optional<QVariant> decoded(plist_t node);

// Items stay owned by `node` and are only borrowed here, while each key and the iterator are
// allocated for the caller and freed on both ways out.
std::optional<QVariant> decodedDictionary(plist_t node)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        // The end of the dictionary shows as an item left null, which is why both pointers are
        // reset on every round.
        if (!item) {
            std::free(key);
            break;
        }
        const QString name = taken(key);
        const auto value = decoded(item);
        if (!value) {
            std::free(iter);
            return std::nullopt;
        }
        map.insert(name, *value);
    }
    std::free(iter);
    return map;
}

std::optional<QVariant> decoded(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t on = 0;
        plist_get_bool_val(node, &on);
        return QVariant(on != 0);
    }
    // Undoes the cast made when encoding: -1 is stored as 2^64 - 1 and comes back as -1. Any
    // stored number of 2^63 or more therefore reads as negative.
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return QVariant(qint64(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return QVariant(number);
    }
    case PLIST_STRING: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        return QVariant(taken(text));
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        const QByteArray data(bytes, qsizetype(length));
        std::free(bytes);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // The sum is made in 64 bits because `referenceDate` is a qint64. Seconds -2 with 500000
        // microseconds gives 978307198 * 1000 + 500, the moment 1500 ms before the reference date;
        // fractions of a millisecond are dropped.
        const qint64 ms = (referenceDate + seconds) * 1000 + micro / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            const auto value = decoded(plist_array_get_item(node, i));
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        return QVariant(list);
    }
    case PLIST_DICT:
        return decodedDictionary(node);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> PropertyList::encodeBinary(const QVariantMap &dictionary)
{
    const Node root(encodedDictionary(dictionary));
    if (!root)
        return std::nullopt;
    char *bytes = nullptr;
    uint32_t length = 0;
    // `bytes` stays null when libplist fails. Its buffer is copied into the QByteArray, so it can
    // go back to the library's own free function at once.
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

std::optional<QVariantMap> PropertyList::decodeBinary(const QByteArray &bytes)
{
    // libplist takes a 32-bit length, so the size is tested before the casts, which would
    // otherwise cut it short.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()
        || !plist_is_binary(bytes.constData(), uint32_t(bytes.size())))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    const Node root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    const auto value = decodedDictionary(root.get());
    return value ? std::optional<QVariantMap>(value->toMap()) : std::nullopt;
}
