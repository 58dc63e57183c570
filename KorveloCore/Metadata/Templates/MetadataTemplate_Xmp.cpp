/*
 * Turns a template into an XMP packet and back, and makes a template from a photo's values. xmp()
 * writes the applied values first and then threads the growing packet text through one XMP::set
 * call per switch. load() goes the other way: the values, the applied set derived from them, the
 * switches, then the append list. readPM6Switches() can take a field out again, so it has to run
 * after the values and the applied set are filled.
 */
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"
#include "Platform/Text/NumberText.h"

// Template files: XMP packets with the IPTC values as typed and the switches with which
// Photo Mechanic marks what a template sets besides them.

namespace {

XMP::Field photoMechanic(const char *name)
{
    return XMP::Field{QStringLiteral("photomechanic"), QLatin1String(name), XmpNamespace::photoMechanic};
}

const XMP::Field templateAppend{QStringLiteral("korvelo"), QStringLiteral("TemplateAppend"), XmpNamespace::korvelo};

// A switch's value when its "Apply" partner is exactly "True" and it reads as a decimal
// integer.
std::optional<qint64> appliedSwitch(const QString &xmp, const char *apply, const char *eval)
{
    // An absent value compares unequal to any text, so a missing "Apply" partner counts as off.
    if (XMP::value(photoMechanic(apply), xmp) != QLatin1String("True"))
        return std::nullopt;
    const std::optional<QString> text = XMP::value(photoMechanic(eval), xmp);
    return text ? NumberText::toInteger(*text) : std::nullopt;
}

// The inverse of the reading in readPM6Switches(), which takes "2" and "3" for prefix and append
// and anything else for replace.
QString mergeStyle(MetadataTemplate::CaptionMode mode)
{
    switch (mode) {
    case MetadataTemplate::CaptionMode::prefix:
        return QStringLiteral("2");
    case MetadataTemplate::CaptionMode::append:
        return QStringLiteral("3");
    case MetadataTemplate::CaptionMode::replace:
        break;
    }
    return QStringLiteral("1");
}

} // namespace

QString MetadataTemplate::xmp() const
{
    IPTC::Changes typed;
    for (const QString &id : apply) {
        // An applied field without a stored value is skipped here, so no empty value is written
        // for it.
        const auto value = values.constFind(id);
        if (value != values.constEnd())
            typed.insert(id, IPTC::Value(*value));
    }
    QString text = IPTC::patch(XMP::emptyPacket(), typed, false);
    const auto setSwitch = [&text](const char *name, const QString &value) {
        text = XMP::set(photoMechanic(name), value, text);
    };
    if (rating) {
        setSwitch("RatingApply", QStringLiteral("True"));
        setSwitch("RatingEval", QString::number(*rating));
    }
    if (colorClass) {
        setSwitch("ColorClassApply", QStringLiteral("True"));
        setSwitch("ColorClassEval", QString::number(*colorClass));
    }
    // Three states: no value writes nothing, while false writes "0" beside "True", so that a
    // template that clears the tag differs from one that leaves it alone.
    if (tagged) {
        setSwitch("TagApply", QStringLiteral("True"));
        setSwitch("TagEval", *tagged ? QStringLiteral("1") : QStringLiteral("0"));
    }
    setSwitch("CaptionMergeStyle", mergeStyle(captionMode));
    if (!append.isEmpty()) {
        // A QSet has no dependable order; sorting makes equal sets give the same text.
        QStringList ids(append.cbegin(), append.cend());
        ids.sort();
        text = XMP::set(templateAppend, ids.join(QLatin1Char('|')), text);
    }
    return text;
}

void MetadataTemplate::readPM6Switches(const QString &xmp)
{
    // Without an applied switch the member keeps what it had, here and for the next two.
    if (const std::optional<qint64> stars = appliedSwitch(xmp, "RatingApply", "RatingEval"))
        rating = *stars;
    if (const std::optional<qint64> number = appliedSwitch(xmp, "ColorClassApply", "ColorClassEval"))
        colorClass = *number;
    if (const std::optional<qint64> tag = appliedSwitch(xmp, "TagApply", "TagEval"))
        tagged = *tag != 0;
    const std::optional<QString> style = XMP::value(photoMechanic("CaptionMergeStyle"), xmp);
    captionMode = style == QLatin1String("2") ? CaptionMode::prefix
                  : style == QLatin1String("3") ? CaptionMode::append
                                                : CaptionMode::replace;
    // Removed from both containers, so the date is neither applied nor kept as a value.
    if (XMP::value(photoMechanic("ApplyDateType"), xmp) == QLatin1String("2")) {
        const QString dateCreated = QStringLiteral("Date Created");
        apply.remove(dateCreated);
        values.remove(dateCreated);
    }
}

MetadataTemplate MetadataTemplate::load(const QString &xmp)
{
    MetadataTemplate loaded;
    loaded.values = IPTC::read(xmp);
    // Has to come before the next line, which marks as applied whatever fields are still in the
    // values.
    loaded.values.remove(QStringLiteral("Label"));
    loaded.apply = QSet<QString>(loaded.values.keyBegin(), loaded.values.keyEnd());
    loaded.readPM6Switches(xmp);
    if (const std::optional<QString> appended = XMP::value(templateAppend, xmp)) {
        const QStringList ids = appended->split(QLatin1Char('|'), Qt::SkipEmptyParts);
        loaded.append = QSet<QString>(ids.cbegin(), ids.cend());
    }
    return loaded;
}

// The texts come from the photo, the caption mode, rating, colour class and tag from the base. The
// base's own values and append set are not taken over.
MetadataTemplate MetadataTemplate::from(const QMap<QString, QString> &photoValues, const MetadataTemplate &base)
{
    MetadataTemplate made;
    made.captionMode = base.captionMode;
    made.rating = base.rating;
    made.colorClass = base.colorClass;
    made.tagged = base.tagged;
    for (auto entry = photoValues.cbegin(); entry != photoValues.cend(); ++entry) {
        // Trimming serves only the test for blank text; the value itself is stored with its
        // spaces.
        if (!IPTC::field(entry.key()) || entry.value().trimmed().isEmpty())
            continue;
        made.values.insert(entry.key(), entry.value());
        made.apply.insert(entry.key());
    }
    return made;
}
