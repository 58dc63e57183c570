#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A reader of the protocol buffers wire format, enough for the records cameras write.
// Pure: any thread.
namespace Protobuf {

struct Value
{
    enum class Kind { integer, bytes, fixed64, fixed32 };
    Kind kind = Kind::integer;
    // The varint as read (no zig-zag or sign decoding), or the fixed-width number.
    quint64 number = 0;
    // The body of a length-delimited field.
    QByteArray bytes;
};

struct Field
{
    quint64 number = 0;
    Value value;
};

// The fields of one message in input order; repeated numbers stay separate entries.
// Never fails: a group, an unknown wire type or data that runs out ends the walk, and the
// fields read before it are the result.
QList<Field> fields(const QByteArray &data);

// The first field numbered `number`.
std::optional<Value> first(const QList<Field> &fields, quint64 number);

// The first field numbered `number` when it is a byte field holding valid UTF-8 text.
std::optional<QString> firstText(const QList<Field> &fields, quint64 number);

} // namespace Protobuf
