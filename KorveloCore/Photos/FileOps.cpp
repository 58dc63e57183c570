/*
 * Works out which files belong to a photo and which stem they can take in a folder, and words the
 * pairing choices and failures. companions() lists the files in travelling order. freeStem() tries
 * the wanted stem first and then adds the suffixes letters() counts out, testing each candidate
 * against both the folder and the names already claimed.
 */
#include "KorveloCore/Photos/FileOps.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Photos/FileOps_Names.h"

#include <QFileInfo>

namespace FileOps {

namespace {

struct PairingText
{
    Pairing pairing;
    const char *text;
};

// Read in both directions: pairingFromString() accepts exactly these texts, case included, so
// rewording one changes what it recognises.
constexpr PairingText pairingTexts[] = {
    {Pairing::both, "Process both RAW and JPEG files"},
    {Pairing::jpegOnly, "Process only the JPEG files"},
    {Pairing::rawOnly, "Process only the RAW files"},
};

bool isFileThere(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace

QList<Pairing> allPairings()
{
    return {Pairing::both, Pairing::jpegOnly, Pairing::rawOnly};
}

QString toString(Pairing pairing)
{
    for (const PairingText &entry : pairingTexts) {
        if (entry.pairing == pairing)
            return QLatin1String(entry.text);
    }
    return {};
}

std::optional<Pairing> pairingFromString(const QString &text)
{
    for (const PairingText &entry : pairingTexts) {
        if (text == QLatin1String(entry.text))
            return entry.pairing;
    }
    return std::nullopt;
}

Failure::Failure(Kind kind, QString url, const QString &sentence)
    : Korvelo::Error(sentence)
    , m_kind(kind)
    , m_url(std::move(url))
{
}

Failure Failure::exists(const QString &url)
{
    return Failure(Kind::exists, url, FileName::name(url) + QStringLiteral(" already exists"));
}

Failure Failure::failed(const QString &url, const QString &reason)
{
    return Failure(Kind::failed, url, FileName::name(url) + QStringLiteral(": ") + reason);
}

QStringList companions(const Photo &photo, Pairing pairing, bool wav)
{
    const std::optional<QString> raw = photo.isRAW() ? std::optional<QString>(photo.url()) : std::nullopt;
    // A photo that isn't RAW fills the JPEG place whatever its format. One of the two therefore
    // has a value, which the fallbacks below rely on.
    const std::optional<QString> jpeg = photo.isRAW() ? photo.companionJPEG() : std::optional<QString>(photo.url());

    QStringList files;
    switch (pairing) {
    case Pairing::both:
        if (raw)
            files.append(*raw);
        if (jpeg)
            files.append(*jpeg);
        break;
    case Pairing::jpegOnly:
        // Falls back to the RAW file when there is no twin, so the photo still travels.
        files.append(jpeg ? *jpeg : *raw);
        break;
    case Pairing::rawOnly:
        files.append(raw ? *raw : *jpeg);
        break;
    }
    for (const QString &extra : photo.extraFiles()) {
        if (isFileThere(extra))
            files.append(extra);
    }
    if (isFileThere(photo.sidecar()))
        files.append(photo.sidecar());
    if (wav) {
        // Cameras write the memo as .WAV; a card copied through another tool may hold .wav.
        const QString base = FileName::folder(photo.url()) + QLatin1Char('/') + Names::oldStem(photo.url());
        for (const char *extension : {".WAV", ".wav"}) {
            const QString memo = base + QLatin1String(extension);
            // The memo may already be listed among the extra files. Stopping at the first hit also
            // keeps a volume that ignores case from listing one memo under both spellings.
            if (isFileThere(memo) && !files.contains(memo)) {
                files.append(memo);
                break;
            }
        }
    }
    return files;
}

QString letters(qint64 n)
{
    QString result;
    while (true) {
        result.prepend(QChar(u'A' + char16_t(n % 26)));
        if (n <= 25)
            return result;
        // The 1 is taken off because these letters have no zero digit: 27 gives B, then 27 / 26 -
        // 1 = 0 gives A, so "AB". `n` must not be negative.
        n = n / 26 - 1;
    }
}

QString freeStem(const QString &stem, const QStringList &suffixes, const QString &folder, const QSet<QString> &taken)
{
    // With no names to test, the folder need not be listed.
    if (suffixes.isEmpty())
        return stem;
    return freeStem(stem, suffixes, folder, taken, Names::photoStemsIn(folder));
}

QString freeStem(const QString &stem, const QStringList &suffixes, const QString &folder, const QSet<QString> &taken,
                 const QHash<QString, QStringList> &inFolder)
{
    if (suffixes.isEmpty())
        return stem;
    const auto isFree = [&](const QString &candidate) {
        const QString lowerStem = candidate.toLower();
        // The whole stem is blocked here, whatever the suffix; the loop below then looks for the
        // exact names, which also catches files of other kinds.
        if (inFolder.contains(lowerStem) || Names::namesPhotoStem(taken, lowerStem))
            return false;
        for (const QString &suffix : suffixes) {
            const QString name = suffix.isEmpty() ? candidate : candidate + QLatin1Char('.') + suffix;
            // `taken` is searched in lower case, so its owner must store names that way.
            if (taken.contains(name.toLower()) || Names::existsIn(folder, name))
                return false;
        }
        return true;
    };
    if (isFree(stem))
        return stem;
    // Letters are added to the original stem, not to the last candidate: IMG, IMG-A, up to IMG-Z,
    // then IMG-AA. The loop has no limit of its own and ends at the first free name.
    for (qint64 n = 0;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + letters(n);
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace FileOps
