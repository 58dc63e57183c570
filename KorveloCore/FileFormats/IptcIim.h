#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The datasets of an IPTC-IIM block, the legacy metadata that JPEG and TIFF files carry in
// a Photoshop resource or a TIFF tag: each a tag marker, its record and dataset numbers,
// a length and the value. Texts carry no encoding of their own: dataset 1:90 may declare
// one, and older writers used the code page of their system without saying so. Pure;
// any thread.
namespace IptcIim {

struct DataSet
{
    quint8 record = 0;
    quint8 number = 0;
    QByteArray value;
    friend bool operator==(const DataSet &, const DataSet &) = default;
};

// The datasets in their order; zero bytes after the last are padding. Absent when a
// length reaches past the block or other bytes follow.
std::optional<QList<DataSet>> parse(QByteArrayView block);
// The block of `dataSets`; values above 32,767 bytes take the extended length form.
QByteArray serialized(const QList<DataSet> &dataSets);

enum class Encoding { Utf8, Windows1252 };

// How the block's texts are encoded: UTF-8 when dataset 1:90 declares it; without a
// declaration UTF-8 when every text of the application record is valid UTF-8, else
// Windows-1252, the code page that Latin-1 writers used in practice (a declared Latin-1
// is read as Windows-1252 too, whose printable characters are a superset). Mac Roman,
// which older Mac writers used, has no code in 1:90 (the ISO 2022 register holds none) and
// no mark anywhere else in a file, the Photoshop resources and the XMP included: such a
// block reads by the rule for undeclared ones.
Encoding encoding(const QList<DataSet> &dataSets);
QString decoded(QByteArrayView value, Encoding encoding);

// Whether a dataset of the application record holds text (not the record version or an
// object preview).
bool isText(const DataSet &dataSet);

// The value of dataset 1:90 that declares UTF-8 (ISO 2022's escape sequence).
inline const QByteArrayView utf8Declaration("\x1B%G", 3);
inline constexpr quint8 envelopeRecord = 1;
inline constexpr quint8 applicationRecord = 2;
inline constexpr quint8 characterSetNumber = 90;

} // namespace IptcIim
