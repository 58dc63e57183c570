#include "KorveloCore/Imaging/TiffExif.h"

#include "tests/support/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The groups the walk reads, and keys it must find absent where Exiv2 finds none.
const std::set<std::string> walkedGroups{"Image", "Photo", "GPSInfo", "Canon"};
const char *const askedAnyway[] = {
    "Exif.Image.Make", "Exif.Image.Orientation", "Exif.Photo.DateTimeOriginal", "Exif.Photo.UserComment",
    "Exif.Photo.LensModel", "Exif.Canon.SerialNumber", "Exif.Canon.OwnerName", "Exif.GPSInfo.GPSLatitude",
    "Exif.Nikon3.SerialNumber",
};

QByteArray sampleBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The TIFF structure the file's Exif lives in: a TIFF file whole, a JPEG's Exif segment's
// body, as Exiv2 reads each. Empty when the file has neither.
QByteArrayView tiffOf(const QByteArray &file)
{
    if (file.startsWith("II*") || file.startsWith("MM\0*"))
        return file;
    const qsizetype exif = file.startsWith("\xFF\xD8") ? file.indexOf(QByteArrayView("Exif\0\0", 6)) : -1;
    if (exif < 2)
        return {};
    const qsizetype end = exif - 2 + (qsizetype(uchar(file[exif - 2])) << 8 | uchar(file[exif - 1]));
    return end > exif + 6 && end <= file.size() ? QByteArrayView(file).sliced(exif + 6, end - exif - 6) : QByteArrayView();
}

struct Exiv2Read
{
    std::map<std::string, const Exiv2::Exifdatum *> first; // of each key, in the walked groups
    bool hasExif = false;
};

// Exiv2 decodes a Canon note's arrays (camera settings, AF points) into entries of its
// own making: the walk reads the note's texts and single numbers that facts show.
const std::set<std::string> canonKeys{"Exif.Canon.FileNumber", "Exif.Canon.OwnerName", "Exif.Canon.SerialNumber",
                                      "Exif.Canon.LensModel"};

bool isCanonArray(const Exiv2::Exifdatum &datum)
{
    return datum.groupName() == "Canon" && !canonKeys.contains(datum.key());
}

Exiv2Read firstOfEachKey(const Exiv2::ExifData &exif)
{
    Exiv2Read read;
    for (const Exiv2::Exifdatum &datum : exif) {
        if (walkedGroups.contains(datum.groupName()) && !isCanonArray(datum))
            read.first.emplace(datum.key(), &datum);
        read.hasExif = read.hasExif || datum.groupName() == "Photo";
    }
    return read;
}

// When the walk answers, every key it was asked has Exiv2's value for the same bytes:
// the same type, count and text, or none where Exiv2 has none. Whether it answered.
bool agreesWithExiv2(const QByteArray &file, const std::string &what)
{
    SCOPED_TRACE(what);
    std::unique_ptr<Exiv2::Image> image;
    try {
        image.reset(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(file.constData()), long(file.size())).release());
        image->readMetadata();
    } catch (...) {
        image.reset();
    }
    const Exiv2Read theirs = image ? firstOfEachKey(image->exifData()) : Exiv2Read();
    std::vector<Exiv2::ExifKey> keys;
    for (const auto &[key, datum] : theirs.first)
        keys.emplace_back(key);
    for (const char *key : askedAnyway)
        keys.emplace_back(key);
    const std::optional<TiffExif::Values> ours = TiffExif::read(tiffOf(file), keys);
    if (!ours)
        return false;
    EXPECT_TRUE(image != nullptr) << "read what Exiv2 could not";
    EXPECT_EQ(ours->hasExif, theirs.hasExif);
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const std::string key = keys[index].key();
        SCOPED_TRACE(key);
        const Exiv2::Value *value = ours->values[index].get();
        const auto found = theirs.first.find(key);
        if (found == theirs.first.end()) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        if (!value) {
            ADD_FAILURE() << "missing";
            continue;
        }
        EXPECT_EQ(value->typeId(), found->second->typeId());
        EXPECT_EQ(value->count(), found->second->count());
        EXPECT_EQ(value->toString(), found->second->value().toString());
    }
    return true;
}

} // namespace

// Every camera sample with Exif: where the walk reads the values, they are Exiv2's.
TEST(TiffExif, AgreesWithExiv2OnEveryCameraSample)
{
    int answered = 0;
    std::set<std::string> answeredNames;
    for (const QString &name : QDir(ImageFiles::sample({})).entryList(QDir::Files, QDir::Name)) {
        const QByteArray file = sampleBytes(ImageFiles::sample(name));
        if (tiffOf(file).isEmpty())
            continue;
        if (agreesWithExiv2(file, name.toStdString())) {
            ++answered;
            answeredNames.insert(name.toStdString());
        }
    }
    // The plain RAW and Canon files are walked, not handed on.
    for (const char *name : {"CanonRaw.cr2", "Canon.jpg", "Canon1DmkIII.jpg"})
        EXPECT_TRUE(answeredNames.contains(name)) << name;
    EXPECT_GE(answered, 8);
}

// A file cut short anywhere, or with any byte of its directories changed, is either read
// as Exiv2 reads it or handed to Exiv2; it never reads past its buffer.
TEST(TiffExif, DamagedRawFilesAreReadAsExiv2ReadsThemOrHandedOn)
{
    const QByteArray whole = sampleBytes(ImageFiles::sample(QStringLiteral("CanonRaw.cr2")));
    ASSERT_FALSE(whole.isEmpty());
    int cutAnswered = 0;
    for (qsizetype length = 0; length < whole.size(); length += 11) {
        // A copy of its own, so a read past the end is a read past an allocation.
        const QByteArray cut(whole.constData(), length);
        cutAnswered += agreesWithExiv2(cut, "cut at " + std::to_string(length));
    }
    // Cut after its directories, the file still reads.
    EXPECT_GT(cutAnswered, 0);
    // The first kilobyte holds IFD0, the Exif directory and the start of the maker note.
    for (qsizetype at = 0; at < std::min<qsizetype>(whole.size(), 1024); ++at) {
        QByteArray changed = whole;
        changed[at] = char(changed[at] ^ 0x81);
        agreesWithExiv2(changed, "byte " + std::to_string(at) + " changed");
    }
}
