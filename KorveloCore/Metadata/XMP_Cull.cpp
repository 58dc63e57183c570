/*
 * Reads and writes a photo's cull state (rating, color class, tag) and its lock inside the text of
 * an XMP packet. The state may stand there twice, as separate properties and joined in Prefs, so
 * read() settles which one counts and patch() writes both from the same fields. The tagging and
 * camera rating edits go through read() and then patch(), which carries the fields they don't
 * change. Nothing here touches a sidecar: text comes in and new text goes out.
 */
#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <algorithm>

namespace XMP {

namespace {

const Field ratingProperty{QStringLiteral("xmp"), QStringLiteral("Rating"), XmpNamespace::xmp};
const Field labelProperty{QStringLiteral("xmp"), QStringLiteral("Label"), XmpNamespace::xmp};
const Field colorClassProperty{QStringLiteral("photomechanic"), QStringLiteral("ColorClass"), XmpNamespace::photoMechanic};
const Field taggedProperty{QStringLiteral("photomechanic"), QStringLiteral("Tagged"), XmpNamespace::photoMechanic};
const Field prefsProperty{QStringLiteral("photomechanic"), QStringLiteral("Prefs"), XmpNamespace::photoMechanic};
const Field lockedProperty{QStringLiteral("korvelo"), QStringLiteral("Locked"), XmpNamespace::korvelo};

const QString noFrame = QStringLiteral("000000");

// ASCII digits only, and empty text is refused, so a lone sign or a bare point fails in the
// callers.
bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A decimal integer with an optional sign and nothing else: " 3" and "3.0" are not numbers.
std::optional<qint64> integer(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const qsizetype sign = text->at(0) == QLatin1Char('+') || text->at(0) == QLatin1Char('-') ? 1 : 0;
    if (!isDigits(QStringView(*text).sliced(sign)))
        return std::nullopt;
    // Digits alone can still overflow 64 bits; such a number counts as none, not as a clipped
    // value.
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The rating is a real number in XMP ("5.0" from some programs): its whole stars, the
// fraction dropped. Blanks and exponents are not numbers.
std::optional<qint64> stars(const std::optional<QString> &text)
{
    // "4.7" gives 4 and "-1.0" gives -1, while "5.", ".5" and "1.2.3" give none. Text without a
    // point, or no text, is left to integer().
    const qsizetype point = text ? text->indexOf(QLatin1Char('.')) : -1;
    if (point < 0)
        return integer(text);
    if (!isDigits(QStringView(*text).sliced(point + 1)))
        return std::nullopt;
    return integer(text->first(point));
}

bool isTrue(const std::optional<QString> &text)
{
    return text && text->toLower() == QLatin1String("true");
}

// Empty pieces are dropped, so "1::3" has two pieces and read() ignores it, while "1:2:3:" still
// has its three fields but no frame.
QStringList prefsPieces(const QString &text)
{
    return value(prefsProperty, text).value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// None for a missing or unknown label, which callers must tell apart from class 0: none leaves the
// choice to them.
std::optional<qint64> classOfLabel(const QString &text, const ColorClasses &classes)
{
    const std::optional<QString> label = value(labelProperty, text);
    if (!label)
        return std::nullopt;
    const std::optional<int> number = classes.number(*label);
    return number ? std::optional<qint64>(*number) : std::nullopt;
}

bool isClass(qint64 number)
{
    return number >= 0 && number <= 8;
}

} // namespace

Fields read(const QString &text, const ColorClasses &classes)
{
    Fields fields;
    const std::optional<qint64> rating = stars(value(ratingProperty, text));
    fields.rating = rating.value_or(0);
    fields.tagged = isTrue(value(taggedProperty, text));
    const std::optional<qint64> colorClass = integer(value(colorClassProperty, text));
    // A valid 0 counts as an answer and hides the label; only a missing, malformed or out-of-range
    // class falls back to it.
    fields.colorClass = colorClass && isClass(*colorClass) ? *colorClass : classOfLabel(text, classes).value_or(0);

    // Photo Mechanic's own record of all three wins over the separate properties...
    const QStringList prefs = prefsPieces(text);
    if (prefs.size() >= 3) {
        const std::optional<qint64> tag = integer(prefs[0]);
        const std::optional<qint64> prefsClass = integer(prefs[1]);
        const std::optional<qint64> prefsRating = integer(prefs[2]);
        // All or nothing: one bad piece leaves the separate properties in force. With Rating "3"
        // and Prefs "1:2:4:000123" the result is tagged, class 2 and, after the next step, 3
        // stars; with Rating "-1" it would be 4.
        if (tag && prefsClass && prefsRating && isClass(*prefsClass))
            fields = Fields{*prefsRating, *prefsClass, *tag != 0};
    }
    // ...except a star rating in the usual range, which other programs edit without Prefs.
    if (rating && *rating >= 0 && *rating <= 5)
        fields.rating = *rating;
    // Runs last, so a known label beats even Prefs when labels are synced.
    if (classes.syncLabel()) {
        if (const std::optional<qint64> labelled = classOfLabel(text, classes))
            fields.colorClass = *labelled;
    }
    return fields;
}

QString patch(const QString &text, const Fields &fields, const QString &frameNumber, const ColorClasses &classes)
{
    QString result = set(ratingProperty, fields.rating != 0 ? std::optional(QString::number(fields.rating)) : std::nullopt, text);
    if (classes.syncLabel())
        result = set(labelProperty, classes.name(fields.colorClass), result);
    result = set(colorClassProperty, QString::number(fields.colorClass), result);
    result = set(taggedProperty, fields.tagged ? QStringLiteral("True") : QStringLiteral("False"), result);
    // A frame once written into Prefs stays, so renaming the photo never changes it.
    const QStringList prefs = prefsPieces(result);
    // Taken before Prefs is replaced below. Tagged, class 2, 4 stars and frame 000123 become
    // "1:2:4:000123".
    const QString frame = prefs.size() > 3 ? prefs[3] : frameNumber;
    const QString newPrefs = QStringLiteral("%1:%2:%3:%4").arg(fields.tagged ? 1 : 0).arg(fields.colorClass).arg(fields.rating).arg(frame);
    return set(prefsProperty, newPrefs, result);
}

QString withTagged(const QString &text, const ColorClasses &classes)
{
    Fields fields = read(text, classes);
    // Already tagged, perhaps by Prefs alone: the text goes back untouched, so the caller sees no
    // change.
    if (fields.tagged)
        return text;
    fields.tagged = true;
    return patch(text, fields, noFrame, classes);
}

QString withCameraRating(const QString &text, qint64 rating, const ColorClasses &classes)
{
    Fields fields = read(text, classes);
    // The camera's stars only fill a gap: any rating already there stays, a negative one too, and
    // 0 from the camera writes nothing.
    if (rating < 1 || rating > 5 || fields.rating != 0)
        return text;
    fields.rating = rating;
    return patch(text, fields, noFrame, classes);
}

int cameraRating(const QString &photo)
{
    return CameraRating::read(photo, false);
}

bool isLocked(const QString &text)
{
    return isTrue(value(lockedProperty, text));
}

QString withLocked(const QString &text)
{
    return set(lockedProperty, QStringLiteral("True"), text);
}

} // namespace XMP
