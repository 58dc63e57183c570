/*
 * Holds the two fixed tables that the reader and the writer share, one for the metadata fields and
 * one for the contact parts. A row ties the id used as a dictionary key to the XMP property behind
 * it, and its kind selects how the value is parsed and built. Reading matches on local name and
 * namespace; the prefix matters for writing. Both tables are built on first use and stay constant
 * afterwards, so references to them remain valid and threads can share them.
 */
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

namespace IPTC {

namespace {

// Pairs a prefix with its namespace once, so that rows of the same schema cannot disagree. Both
// members are views that own no text; row() copies them into the strings of a Field.
struct Schema
{
    QLatin1String prefix;
    QLatin1String uri;
};

// These prefixes are defaults for new properties. When a packet declares another prefix for the
// same namespace, patch() writes under that one, so the URI is what identifies a schema.
constexpr Schema dc{QLatin1String("dc"), XmpNamespace::dc};
constexpr Schema core{QLatin1String("Iptc4xmpCore"), XmpNamespace::iptcCore};
constexpr Schema ext{QLatin1String("Iptc4xmpExt"), XmpNamespace::iptcExt};
constexpr Schema photoshop{QLatin1String("photoshop"), XmpNamespace::photoshop};
constexpr Schema rights{QLatin1String("xmpRights"), XmpNamespace::xmpRights};
constexpr Schema plus{QLatin1String("plus"), XmpNamespace::plus};
constexpr Schema lr{QLatin1String("lr"), XmpNamespace::lightroom};
constexpr Schema getty{QLatin1String("GettyImagesGIFT"), XmpNamespace::gettyImages};
constexpr Schema xmp{QLatin1String("xmp"), XmpNamespace::xmp};

Field row(const char *id, const Schema &schema, const char *name, Kind kind, bool appendable = false)
{
    return Field{QString::fromUtf8(id), schema.prefix, QLatin1String(name), schema.uri, kind, appendable};
}

QList<Field> makeFields()
{
    // Named so that the last argument of a row explains itself; rows that leave it out get false
    // from row().
    constexpr bool appendable = true;
    // Row order shows in the output: patch() walks it and each new element goes just before the
    // closing tag, so a Headline set together with Keywords lands above them in the same
    // description. Other code repeats some ids literally, as tidy() does for the caption, so an id
    // changed here must change there too. The Contact Info row lends its prefix and namespace to
    // the contact parts.
    return {
        row("Description/Caption", dc, "description", Kind::LangAlt, appendable),
        row("Alt Text (Accessibility)", core, "AltTextAccessibility", Kind::LangAlt, appendable),
        row("Extended Description", core, "ExtDescrAccessibility", Kind::LangAlt, appendable),
        row("Description Writer", photoshop, "CaptionWriter", Kind::Text, appendable),
        row("Headline", photoshop, "Headline", Kind::Text, appendable),
        row("Keywords", dc, "subject", Kind::Bag, appendable),
        row("Persons Shown", ext, "PersonInImage", Kind::Bag, appendable),
        row("Featured Organisation Name", ext, "OrganisationInImageName", Kind::Bag),
        row("Featured Organisation Code", ext, "OrganisationInImageCode", Kind::Bag),
        row("IPTC Scene", core, "Scene", Kind::Bag),
        row("Creator/Photographer", dc, "creator", Kind::Seq),
        row("Creator's Job Title", photoshop, "AuthorsPosition", Kind::Text),
        row("Copyright", dc, "rights", Kind::LangAlt),
        row("Credit", photoshop, "Credit", Kind::Text),
        row("Source", photoshop, "Source", Kind::Text),
        row("Copyright URL", rights, "WebStatement", Kind::Text),
        row("Rights Usage Terms", rights, "UsageTerms", Kind::LangAlt),
        row("Title/Object Name", dc, "title", Kind::LangAlt),
        row("Job ID/Trans Ref", photoshop, "TransmissionReference", Kind::Text),
        row("Special Instructions", photoshop, "Instructions", Kind::Text),
        row("Category", photoshop, "Category", Kind::Text),
        row("Supplemental Categories", photoshop, "SupplementalCategories", Kind::Bag),
        row("Urgency", photoshop, "Urgency", Kind::Text),
        row("Contact Info", core, "CreatorContactInfo", Kind::Contact),
        row("Event", ext, "Event", Kind::LangAlt),
        row("Date Created", photoshop, "DateCreated", Kind::Text),
        row("Sublocation", core, "Location", Kind::Text),
        row("City", photoshop, "City", Kind::Text),
        row("State/Province", photoshop, "State", Kind::Text),
        row("Country", photoshop, "Country", Kind::Text),
        row("ISO Country Code", core, "CountryCode", Kind::Text),
        row("IPTC Subject Code", core, "SubjectCode", Kind::Bag),
        row("Intellectual Genre", core, "IntellectualGenre", Kind::Text),
        row("Model Ages", ext, "ModelAge", Kind::Bag),
        row("Additional Model Info", ext, "AddlModelInfo", Kind::Text),
        row("Model Release Status", plus, "ModelReleaseStatus", Kind::Text),
        row("Property Release Status", plus, "PropertyReleaseStatus", Kind::Text),
        row("Digital Source Type", ext, "DigitalSourceType", Kind::Text),
        row("Data Mining", plus, "DataMining", Kind::Text),
        row("Hierarchical Keywords", lr, "hierarchicalSubject", Kind::Bag, appendable),
        row("Personality", getty, "Personality", Kind::Bag, appendable),
        row("Image Rank", getty, "ImageRank", Kind::Text),
        row("Call for Image", getty, "CallForImage", Kind::Text),
        row("Exclusive Coverage", getty, "ExclusiveCoverage", Kind::Text),
        row("Composition", getty, "Composition", Kind::Text),
        row("Routing Destinations", getty, "RoutingDestinations", Kind::Bag, appendable),
        row("Routing Exclusions", getty, "RoutingExclusions", Kind::Bag, appendable),
        // The same property carries the colour class's name when label sync is on.
        row("Label", xmp, "Label", Kind::Text),
    };
}

} // namespace

const QList<Field> &fields()
{
    // Initialised by the first caller, with C++ making concurrent first calls wait, so use during
    // static initialisation works too.
    static const QList<Field> table = makeFields();
    return table;
}

const QList<ContactPart> &contactParts()
{
    // Part ids share one key space with the field ids, hence "City (Contact)" beside the field
    // "City". contactXML() writes the parts in this order.
    static const QList<ContactPart> parts = {
        {QStringLiteral("Address"), QStringLiteral("CiAdrExtadr")},
        {QStringLiteral("City (Contact)"), QStringLiteral("CiAdrCity")},
        {QStringLiteral("State (Contact)"), QStringLiteral("CiAdrRegion")},
        {QStringLiteral("Postal Code"), QStringLiteral("CiAdrPcode")},
        {QStringLiteral("Country (Contact)"), QStringLiteral("CiAdrCtry")},
        {QStringLiteral("Emails"), QStringLiteral("CiEmailWork")},
        {QStringLiteral("Phones"), QStringLiteral("CiTelWork")},
        {QStringLiteral("Web URLs"), QStringLiteral("CiUrlWork")},
    };
    return parts;
}

std::optional<Field> field(const QString &id)
{
    // Contact parts are not searched: "City" finds its row, "City (Contact)" gives none.
    for (const Field &candidate : fields()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

} // namespace IPTC
