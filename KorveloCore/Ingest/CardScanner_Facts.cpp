/*
 * Fills in when and with which camera each file was taken. Files with the same shotKey() form a
 * shot; one readable image speaks for the whole shot, so companions without Exif get its date,
 * camera and serial. Shots are read in parallel, and the results are copied into the list
 * afterwards on the calling thread. keyUnknownCameras() then works on those cameras and serials,
 * so it must run after fillMetadata().
 */
#include "KorveloCore/Ingest/CardScanner.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Photos/SonySerial.h"
#include "KorveloCore/Metadata/ExifDate.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>
#include <numeric>

namespace CardScanner {

namespace {

// Strips only spaces and tabs. In an all-blank text `first` reaches `last`, and the result is
// empty.
QString trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// Texts as they are, numbers as decimal text, anything else empty.
QString text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
        return trimmed(value.toString());
    default:
        return {};
    }
}

QString lowerExtension(const SourceFile &file)
{
    return file.ext().toLower();
}

// Raw is tested first because imageExtensions() contains the raw extensions too.
int rank(const SourceFile &file)
{
    const QString ext = lowerExtension(file);
    if (FileKinds::rawExtensions().contains(ext))
        return 0;
    return imageExtensions().contains(ext) ? 1 : 2;
}

// Tries raw files before other images and stops at the first with readable facts, so a JPEG
// answers when its raw file cannot. `positions` is a copy, which leaves the caller's shot in list
// order; the stable sort keeps that order among equal ranks.
std::optional<CaptureFacts> shotFacts(const QList<SourceFile> &files, QList<qsizetype> positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return rank(files[a]) < rank(files[b]); });
    for (qsizetype position : positions) {
        if (!imageExtensions().contains(lowerExtension(files[position])))
            continue;
        if (auto facts = readExif(files[position].url))
            return facts;
    }
    return std::nullopt;
}

// The digits are decimals of a second, not a count of milliseconds: "5" adds 500 ms and "05" adds
// 50 ms. Digits that do not parse leave the date as it is.
QDateTime withSubseconds(const QDateTime &date, const QVariant &subseconds)
{
    if (subseconds.typeId() != QMetaType::QString)
        return date;
    bool ok = false;
    const double fraction = QString(QStringLiteral("0.") + subseconds.toString()).toDouble(&ok);
    return ok ? date.addMSecs(qRound64(fraction * 1000)) : date;
}

} // namespace

// The original date is required: without one that parses, nothing is returned, even if the camera
// is known. The serial is optional and is looked for in the Exif body serial, then the auxiliary
// block, then SonySerial, which needs the camera name set just before.
std::optional<CaptureFacts> readExif(const QString &url)
{
    ImageSource source(url);
    const auto &properties = source.properties();
    if (!properties || properties->exif.isEmpty())
        return std::nullopt;
    const QVariant original = properties->exif.value(QStringLiteral("DateTimeOriginal"));
    if (original.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto date = ExifDate::parse(original.toString());
    if (!date)
        return std::nullopt;
    CaptureFacts facts;
    facts.date = withSubseconds(*date, properties->exif.value(QStringLiteral("SubsecTimeOriginal")));
    const QVariant model = properties->tiff.value(QStringLiteral("Model"));
    facts.camera = model.typeId() == QMetaType::QString ? trimmed(model.toString()) : QString();
    facts.serial = text(properties->exif.value(QStringLiteral("BodySerialNumber")));
    if (facts.serial.isEmpty())
        facts.serial = text(properties->exifAux.value(QStringLiteral("SerialNumber")));
    if (facts.serial.isEmpty())
        facts.serial = SonySerial::read(url, facts.camera).value_or(QString());
    return facts;
}

void fillMetadata(QList<SourceFile> &files)
{
    QList<QList<qsizetype>> shots;
    // Maps a shot's key to its index in `shots`, so shots keep the order in which their first
    // files appear.
    QHash<QByteArray, qsizetype> shotOf;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray key = files[i].shotKey();
        auto it = shotOf.constFind(key);
        if (it == shotOf.cend()) {
            it = shotOf.insert(key, shots.size());
            shots.append(QList<qsizetype>());
        }
        shots[*it].append(i);
    }
    // Each shot writes only its own slot; the list changes after every read is done.
    std::vector<std::optional<CaptureFacts>> facts(size_t(shots.size()));
    std::vector<qsizetype> order(size_t(shots.size()));
    std::iota(order.begin(), order.end(), 0);
    // Workers read through a const reference, because the non-const QList operator[] may detach,
    // which must not happen on several threads at once.
    const QList<SourceFile> &readOnly = files;
    QtConcurrent::blockingMap(order, [&](qsizetype shot) { facts[size_t(shot)] = shotFacts(readOnly, shots[shot]); });
    for (qsizetype shot = 0; shot < shots.size(); ++shot) {
        // Files of a shot without facts keep the capture date, camera and serial they came with.
        if (!facts[size_t(shot)])
            continue;
        for (qsizetype position : shots[shot]) {
            files[position].captureDate = facts[size_t(shot)]->date;
            files[position].camera = facts[size_t(shot)]->camera;
            files[position].serial = facts[size_t(shot)]->serial;
        }
    }
}

// Gives files that name a camera but no serial the serial seen most often with that camera: three
// files with A and one with B make it A. All are counted before any is filled in, so borrowed
// serials do not sway the count. Files without a camera are left alone.
void keyUnknownCameras(QList<SourceFile> &files)
{
    // Ties go to the serial that sorts first, so the same card always keys the same way.
    QHash<QString, std::map<QString, int>> counts;
    for (const SourceFile &file : files) {
        if (!file.camera.isEmpty() && !file.serial.isEmpty())
            ++counts[file.camera][file.serial];
    }
    for (SourceFile &file : files) {
        if (file.camera.isEmpty() || !file.serial.isEmpty())
            continue;
        const auto found = counts.constFind(file.camera);
        if (found == counts.cend()) {
            // No file of this model has a serial, so the model itself becomes the key; the prefix
            // lets tail() tell it from a real one.
            file.serial = QStringLiteral("model:") + file.camera;
            continue;
        }
        // The map is sorted by serial and max_element() returns the first of equal maxima, which
        // settles ties. An entry in `counts` always holds at least one serial.
        file.serial = std::max_element(found->begin(), found->end(), [](const auto &a, const auto &b) {
                          return a.second < b.second;
                      })->first;
    }
}

} // namespace CardScanner
