/*
 * Gives an export job's enumerations their texts and refreshes its social size. The texts are also
 * the stored form: toJson() writes them and fromJsonStrictly() matches them back, so a reworded
 * text makes jobs stored with the old wording unreadable. Wording meant only for display belongs
 * in label().
 */
#include "KorveloCore/Export/ExportJob.h"

#include "KorveloCore/Export/SocialSize.h"

QString ExportJob::text(Kind kind)
{
    switch (kind) {
    case Kind::Photos: return QStringLiteral("Photos");
    case Kind::Gallery: return QStringLiteral("Web Gallery");
    case Kind::Text: return QStringLiteral("Spreadsheet");
    case Kind::Xml: return QStringLiteral("XML");
    case Kind::Kmz: return QStringLiteral("Map (KMZ)");
    }
    return {};
}

QString ExportJob::text(Location location)
{
    switch (location) {
    case Location::Subfolder: return QStringLiteral("A new folder next to the originals");
    case Location::Folder: return QStringLiteral("A folder I choose");
    case Location::Original: return QStringLiteral("The same folder as the originals");
    case Location::Ask: return QStringLiteral("Ask me each time");
    }
    return {};
}

QString ExportJob::text(Existing existing)
{
    switch (existing) {
    case Existing::Number: return QStringLiteral("Add a number to the new file's name");
    case Existing::Skip: return QStringLiteral("Skip that photo");
    }
    return {};
}

QString ExportJob::text(After after)
{
    switch (after) {
    case After::Nothing: return QStringLiteral("Do nothing");
    case After::Finder: return QStringLiteral("Show in Finder");
    case After::Sheet: return QStringLiteral("Open them in a new Contact Sheet");
    }
    return {};
}

QString ExportJob::label(After after)
{
    return after == After::Finder ? QStringLiteral("Show in File Manager") : text(after);
}

ExportJob ExportJob::withCurrentSocialSize() const
{
    if (settings.scaling != ExportSettings::Scaling::Social)
        return *this;
    ExportJob job = *this;
    const std::optional<SocialSize> named = settings.social ? SocialSize::current(settings.social->name) : std::nullopt;
    const QList<SocialSize> sizes = SocialSize::saved();
    // The saved size of the same name wins, then the first saved one. With no sizes saved the job
    // is left without one, and ExportSettings::scale() then keeps the picture at full size.
    job.settings.social = named ? named : sizes.isEmpty() ? std::nullopt : std::optional(sizes.first());
    return job;
}
