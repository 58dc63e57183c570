#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The body serial number that Sony cameras without an Exif serial keep in the enciphered
// maker-note block 0x9050, at a position that depends on the model.
namespace SonySerial {

// Whether a model name is a Sony camera's.
bool isSony(const QString &model);

// Nothing when the model is not one whose block layout is known, the file can't be read
// or the tag is missing. Never throws.
std::optional<QString> read(const QString &path, const QString &model);

// The serial in an enciphered 0x9050 block, as lower-case hexadecimal digits of its bytes.
std::optional<QString> fromBlock(QByteArrayView enciphered, const QString &model);

// The raw 0x9050 block of a TIFF-structured camera file open for reading: IFD0, its Exif
// IFD, the maker note's IFD (12 bytes in when it begins with "SONY"), then the block,
// each found with positioned reads of only the bytes needed. Nothing when any of them is
// missing or cut short, or when the block's count is outside 64 to 4096 bytes: a lying
// count must never make a read of the whole file.
std::optional<QByteArray> makerNote9050(int fd);

} // namespace SonySerial
