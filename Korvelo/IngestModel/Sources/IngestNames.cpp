/*
 * Works out the names and numbers an ingest uses for owners, camera folders, batches, cards and
 * clocks, from a file's serial and model or from names already given. Numbers are read back out of
 * names by one shared helper, and both folder names pass through FolderPlan::safe as their last
 * step. Nothing is kept between calls; nextBatch() reads the folder afresh each time.
 */
#include "Korvelo/IngestModel/Sources/IngestNames.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/CameraOwners.h"

#include <QDir>
#include <QMap>

#include <algorithm>
#include <limits>

namespace {

// The leading run of digits of a text as a number, when there is one that fits.
std::optional<int> leadingNumber(const QString &text)
{
    // "12 - Beach" gives 12 and "Beach 12" gives none; so does "99999999999", which doesn't fit an
    // int.
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    const int number = text.left(digits).toInt(&ok);
    return digits > 0 && ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

// Tries the most telling name first: the one recorded for the serial, then the serial's tail, then
// the camera model. Files without a serial share one name.
QString IngestNames::owner(const SourceFile &file)
{
    if (file.serial.isEmpty())
        return QStringLiteral("Other cameras");
    if (const auto name = CameraOwners::name(file.serial))
        return *name;
    const QString tail = CardScanner::tail(file.serial);
    return tail.isEmpty() ? QStringLiteral("Unnamed ") + file.camera : QStringLiteral("Unnamed camera ") + tail;
}

QString IngestNames::cameraFolder(const SourceFile &file)
{
    const QString tail = CardScanner::tail(file.serial);
    const QString model = file.camera.isEmpty() ? QStringLiteral("Camera") : file.camera;
    return FolderPlan::safe(tail.isEmpty() ? model : model + QStringLiteral(" (") + tail + QLatin1Char(')'));
}

// With owner "Studio", no label, short model "R5" and tail "1234", the text is "Studio Camera A
// (R5 1234)" before it is made safe.
QString IngestNames::cameraFolder(const SourceFile &file, const QString &owner, const std::optional<QString> &label)
{
    const QString tail = CardScanner::tail(file.serial);
    QString model = file.camera.isEmpty() ? QStringLiteral("Camera") : CameraOwners::shortModel(file.camera);
    if (!tail.isEmpty())
        model += QLatin1Char(' ') + tail;
    return FolderPlan::safe(owner + QLatin1Char(' ') + label.value_or(QStringLiteral("Camera A")) + QStringLiteral(" (")
                            + model + QLatin1Char(')'));
}

// One more than the largest leading number, so gaps stay unused: "1", "3 - Beach" and "notes" give
// 4. Files and hidden entries count as well, and a missing or empty folder gives 1.
int IngestNames::nextBatch(const QString &folder, const QString &key)
{
    const QStringList names = QDir(folder + QLatin1Char('/') + key).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                              | QDir::Hidden | QDir::System);
    int largest = 0;
    for (const QString &name : names)
        largest = std::max(largest, leadingNumber(name).value_or(0));
    // A name on a drive may carry the largest number there is: the next stays there
    // rather than wrapping round to a number already taken.
    return largest == std::numeric_limits<int>::max() ? largest : largest + 1;
}

// For the word "Card", both "Card 3" and "Card 3 - Beach" give 3, while "Card 3b" and "Card x"
// give none. Case matters.
std::optional<int> IngestNames::cardNumber(const QString &name, const QString &word)
{
    const QString prefix = word + QLatin1Char(' ');
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QString rest = name.mid(prefix.size());
    const auto number = leadingNumber(rest);
    if (!number)
        return std::nullopt;
    // Counted again because the number alone doesn't tell its length: "007" is 7 but takes three
    // characters.
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit())
        ++digits;
    const QString after = rest.mid(digits);
    return after.isEmpty() || after.startsWith(QStringLiteral(" - ")) ? number : std::nullopt;
}

// Gives one key per file, in the order of `files`. A file without a serial borrows the commonest
// serial in the list, or uses its camera model when no file has one.
QStringList IngestNames::clockKeys(const QList<SourceFile> &files)
{
    QMap<QString, int> counts;
    for (const SourceFile &file : files)
        if (!file.serial.isEmpty())
            ++counts[file.serial];
    QString common;
    // Only a larger count replaces the choice, so a tie goes to the serial that sorts first,
    // whatever the order of the files.
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (common.isEmpty() || count.value() > counts.value(common))
            common = count.key();
    QStringList keys;
    for (const SourceFile &file : files)
        keys.append(!file.serial.isEmpty() ? file.serial : !common.isEmpty() ? common : file.camera);
    return keys;
}
