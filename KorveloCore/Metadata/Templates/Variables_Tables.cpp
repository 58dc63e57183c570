/*
 * Holds the vocabulary of the engine: constant arrays of C strings, which hashOf() and listOf()
 * turn into Qt containers, and the catalogue, which is built directly. Each accessor builds its
 * container at the first call and then returns a reference to the same one, except
 * ingestCatalogue(), which makes a new list every time. A name from a token is lower-cased and
 * sent through aliases() before the other tables see it, so their keys have to be lower-case
 * variable names, not aliases.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QLatin1String>

#include <utility>

namespace Variables {

namespace {

using Pair = std::pair<const char *, const char *>;

// Takes the array by reference so that the compiler supplies N: a pair added to a table needs no
// count changed elsewhere. The first text of a pair becomes the key and the second its value.
template<std::size_t N>
QHash<QString, QString> hashOf(const Pair (&pairs)[N])
{
    QHash<QString, QString> hash;
    hash.reserve(qsizetype(N));
    // insert() replaces an earlier value, so if a key stood twice in a table, the later pair would
    // win without any warning.
    for (const Pair &pair : pairs)
        hash.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    return hash;
}

// Keeps the order of the array and any repeated name, which matters to userKeys(), whose order is
// shown to the user.
template<std::size_t N>
QStringList listOf(const char *const (&names)[N])
{
    QStringList list;
    list.reserve(qsizetype(N));
    for (const char *name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

// Alias first, then the variable it stands for.
constexpr Pair aliasPairs[] = {
    {"prsn", "persons"}, {"head", "headline"}, {"keyw", "keywords"}, {"name", "byline"},
    {"copy", "copyright"}, {"curl", "copyrighturl"}, {"cnty", "country"}, {"ccod", "countrycode"},
    {"loc", "location"}, {"cat", "category"}, {"cwrt", "captionwriter"}, {"gene", "genre"},
    {"inst", "instructions"}, {"scen", "scene"}, {"titl", "title"}, {"tref", "transref"},
    {"urgc", "urgency"}, {"alt", "alttext"}, {"objt", "object"}, {"phtg", "photog"},
    {"prov", "province"}, {"subj", "subject"}, {"usag", "usage"}, {"extd", "extendeddesc"},
    {"moda", "modelages"}, {"modi", "modelinfo"}, {"sup1", "suppcat1"}, {"sup2", "suppcat2"},
    {"sup3", "suppcat3"}, {"srct", "sourcetype"}, {"brightness", "bv"}, {"brit", "bv"},
    {"num*", "numstars"}, {"uscn", "clientcountry"}, {"gprs", "personality"}, {"grnk", "imagerank"},
    {"gcfi", "callforimage"}, {"gexc", "exclusivecov"}, {"gcmp", "composition"}, {"grtd", "routingdest"},
    {"gexl", "routingexcl"}, {"crpt", "corrupt"}, {"pscm", "printsizecms"}, {"psin", "printsizeinches"},
    {"alta", "alttextalt"}, {"edit", "editstatus"}, {"idn", "identity"}, {"isid", "imagesupplierid"},
    {"isii", "imagesupplierimageid"}, {"isnm", "imagesuppliername"}, {"mrid", "modelreleaseid"}, {"ciad", "contactaddress"},
    {"cicy", "contactcity"}, {"cist", "contactstate"}, {"cizp", "contactzip"}, {"cicn", "contactcountry"},
    {"ciem", "contactemail"}, {"ciph", "contactphone"}, {"ciwb", "contactweb"}, {"cttk", "citytaken"},
    {"cntk", "countrytaken"}, {"cctk", "countrycodetaken"}, {"lctk", "locationtaken"}, {"litk", "locationidtaken"},
    {"sttk", "statetaken"}, {"wrtk", "worldregiontaken"}, {"wdat", "wiredate"}, {"bfrm", "bearingfrom"},
    {"brto", "bearingto"}, {"dist", "distance"}, {"gdif", "gpsdif"}, {"gdir", "gpsdir"},
    {"gdrf", "gpddirref"}, {"gdop", "gpsdop"}, {"gmod", "gpsmode"}, {"gsta", "gpsstatus"},
    {"gver", "gpsversion"}, {"gtrf", "trackref"}, {"file", "filename"}, {"fbas", "filenamebase"},
    {"prfx", "prefix"}, {"fnum", "frame"}, {"fnm4", "frame4"}, {"fldr", "folder"},
    {"fldn", "foldernum"}, {"fpth", "folderpath"}, {"pfpt", "parentfolderpath"}, {"mtyp", "mediatype"},
    {"size", "filesize"}, {"byte", "bytes"}, {"w", "width"}, {"x", "width"},
    {"h", "height"}, {"y", "height"}, {"maxd", "maxdim"}, {"pxls", "pixels"},
    {"aspt", "aspect"}, {"rot", "rotation"}, {"rsin", "resolutioninches"}, {"rscm", "resolutioncms"},
    {"modl", "model"}, {"serial", "serialnum"}, {"snum", "serialnum"}, {"firm", "firmware"},
    {"ownr", "owner"}, {"soft", "software"}, {"act", "actuations"}, {"uniq", "uniqueid"},
    {"id", "uniqueid"}, {"cmnt", "comment"}, {"tifc", "tiffcopyright"}, {"f", "aperture"},
    {"ss", "shutter"}, {"shut", "shutter"}, {"fcmp", "flashcomp"}, {"tone", "tonecomp"},
    {"shrp", "sharpness"}, {"qlty", "quality"}, {"ktmp", "kelvin"}, {"cmod", "colormode"},
    {"whim", "whitemode"}, {"lt", "lenstype"}, {"ltnm", "lenstypenum"}, {"gama", "gamma"},
    {"psiz", "printsize"}, {"aspc", "aspectcrop"}, {"xc", "cropwidth"}, {"yc", "cropheight"},
    {"hc", "hascrop"}, {"mode", "program"}, {"prgm", "program"}, {"flsh", "flash"},
    {"fmod", "focusmode"}, {"focus", "focusmode"}, {"mmod", "meteringmode"}, {"lsrc", "lightsource"},
    {"white", "whitebalance"}, {"baln", "whitebalance"}, {"35mm", "lens35"}, {"stars", "rating"},
    {"rate", "rating"}, {"color", "colorclass"}, {"colr", "colorclass"}, {"colorval", "colorclassval"},
    {"clrv", "colorclassval"}, {"clrc", "colorclasscolor"}, {"labl", "label"}, {"snd", "sound"},
    {"iap", "iptcampm"}, {"idat", "iptcdate"}, {"iday", "iptcday"}, {"idy0", "iptcday0"},
    {"idow", "iptcdow"}, {"idw3", "iptcdow3"}, {"ihr", "iptchour"}, {"ihr0", "iptchour0"},
    {"ih24", "iptchour24"}, {"imin", "iptcminute"}, {"imn", "iptcmonth"}, {"imn0", "iptcmonth0"},
    {"imnn", "iptcmonthname"}, {"isec", "iptcsecond"}, {"itim", "iptctime"}, {"iyr2", "iptcyear2"},
    {"iyr4", "iptcyear4"}, {"shot", "date"}, {"datm", "datemil"}, {"dats", "datesort"},
    {"dtsd", "datesortdash"}, {"yr2", "year2"}, {"yr4", "year4"}, {"mn", "month"},
    {"mn0", "month0"}, {"mnn", "monthname"}, {"mnn3", "monthname3"}, {"mnap", "monthnameap"},
    {"hr0", "hour0"}, {"h24", "hour24"}, {"min", "minute"}, {"sec", "second"},
    {"ssec", "subsecond"}, {"tims", "timesort"}, {"tmsd", "timesortdash"}, {"tmsl", "timesortlong"},
    {"mdat", "moddate"}, {"mtim", "modtime"}, {"mdts", "moddatesort"}, {"mtms", "modtimesort"},
    {"nows", "nowsort"}, {"nwsl", "nowsortlong"}, {"nhr", "nowhour"}, {"nhr0", "nowhour0"},
    {"nh24", "nowhour24"}, {"nmin", "nowminute"}, {"nsec", "nowsecond"}, {"nsub", "nowsubsecond"},
    {"nap", "nowampm"}, {"tday", "today"}, {"tdys", "todaysort"}, {"tdym", "todaymil"},
    {"tyr2", "todayyear2"}, {"tyr4", "todayyear4"}, {"tmn", "todaymonth"}, {"tmn0", "todaymonth0"},
    {"tmnn", "todaymonthname"}, {"tmn3", "todaymonthname3"}, {"tmap", "todaymonthnameap"}, {"tdy", "todayday"},
    {"tdy0", "todayday0"}, {"tdow", "todaydow"}, {"tdw3", "todaydow3"}, {"ystd", "yesterday"},
    {"tmrw", "tomorrow"}, {"sequence", "seqn"}, {"auto", "seqn"}, {"iseq", "ingestseq"},
    {"indx", "index"}, {"totl", "total"}, {"glat", "latitude"}, {"glon", "longitude"},
    {"galt", "altitude"}, {"gdat", "gpsdate"}, {"gtim", "gpstime"}, {"gdtm", "gpsdatum"},
    {"gsat", "satellites"}, {"gspd", "speed"}, {"gtrk", "track"}, {"job", "jobname"},
    {"urna", "username"}, {"urco", "usercompany"}, {"ura1", "useraddress"}, {"ura2", "useraddress2"},
    {"urcy", "usercity"}, {"urst", "userstate"}, {"urzip", "userzip"}, {"urcn", "usercountry"},
    {"urph", "userphone"}, {"urmb", "usermobile"}, {"urwb", "userweb"}, {"urem", "useremail"},
    {"urc1", "usercustom1"}, {"urc2", "usercustom2"}, {"urc3", "usercustom3"}, {"clna", "clientname"},
    {"clco", "clientcompany"}, {"cla1", "clientaddress"}, {"cla2", "clientaddress2"}, {"clcy", "clientcity"},
    {"clst", "clientstate"}, {"clzip", "clientzip"}, {"clph", "clientphone"}, {"clmb", "clientmobile"},
    {"clwb", "clientweb"}, {"clem", "clientemail"}, {"clc1", "clientcustom1"}, {"clc2", "clientcustom2"},
    {"clc3", "clientcustom3"}, {"capt", "caption"}, {"hdln", "headline"}, {"kwds", "keywords"},
    {"byln", "byline"}, {"bylt", "bylinetitle"}, {"cred", "credit"}, {"srce", "source"},
    {"cpyr", "copyright"}, {"city", "city"}, {"stat", "state"}, {"cntr", "country"},
    {"ctcd", "countrycode"}, {"locn", "location"}, {"objn", "objectname"}, {"evnt", "event"},
};

// value() looks here only after knownValue() has given none, and turns that into the empty text.
// For a photo without the fact, "{35mm}" becomes "lens35", which is listed, so the token vanishes
// instead of staying in the text, and "{35mm|n/a}" gives "n/a". A variable that can come back as
// none and is not listed here keeps its braces in the finished text. List the variable's own name:
// the alias is already resolved at that point, so an alias would not match.
constexpr const char *exifOnlyNames[] = {
    "owner", "artist", "description", "tiffcopyright", "comment", "uniqueid", "comp", "program",
    "flash", "flashcomp", "meteringmode", "whitebalance", "lightsource", "lens35", "isox", "software",
    "rotation", "resolution", "icc", "gamma", "latitude", "longitude", "altitude", "gpsdate",
    "gpstime", "satellites", "speed", "track", "gpsdatum", "actuations", "focusmode", "tonecomp",
    "sharpness", "quality", "kelvin", "colormode", "whitemode", "lenstype", "lenstypenum", "printsize",
    "aspectcrop", "cropwidth", "cropheight", "hascrop", "sound", "bv", "corrupt", "fps",
    "lock", "user", "printsizecms", "printsizeinches", "alttextalt", "editstatus", "identity", "slug",
    "imagesupplierid", "imagesupplierimageid", "imagesuppliername", "modelreleaseid", "contactaddress", "contactcity", "contactstate", "contactzip",
    "contactcountry", "contactemail", "contactphone", "contactweb", "citytaken", "countrytaken", "countrycodetaken", "locationtaken",
    "locationidtaken", "statetaken", "worldregiontaken", "wiredate", "prrx", "prry", "prgx", "prgy",
    "prbx", "prby", "wpx", "wpy", "page", "pagecount", "bearingfrom", "bearingto",
    "distance", "gpsdif", "gpsdir", "gpddirref", "gpsdop", "gpsmode", "gpsstatus", "gpsversion",
    "trackref", "pcnm", "pcad", "pcqa", "pcsh", "pccn", "pcbr", "pcsa",
    "pchu", "pcfe", "pcte", "pcts",
};

// Several names may lead to one field: "byline", "photographer" and "photog" all give
// "Creator/Photographer", so the table cannot simply be reversed. The right-hand texts are field
// ids and must match the keys of Context::iptc letter for letter; a changed spelling there would
// cut the variable off from its value. usesIPTC() also relies on the keys: a variable that reads a
// field but is listed neither here nor in the other tests of needsIPTC() could make a caller skip
// reading the values.
constexpr Pair iptcVariablePairs[] = {
    {"caption", "Description/Caption"}, {"headline", "Headline"},
    {"keywords", "Keywords"}, {"byline", "Creator/Photographer"},
    {"photographer", "Creator/Photographer"}, {"photog", "Creator/Photographer"},
    {"bylinetitle", "Creator's Job Title"}, {"credit", "Credit"},
    {"source", "Source"}, {"copyright", "Copyright"},
    {"city", "City"}, {"state", "State/Province"},
    {"province", "State/Province"}, {"country", "Country"},
    {"countrycode", "ISO Country Code"}, {"location", "Sublocation"},
    {"objectname", "Title/Object Name"}, {"title", "Title/Object Name"},
    {"object", "Title/Object Name"}, {"event", "Event"},
    {"captionwriter", "Description Writer"}, {"instructions", "Special Instructions"},
    {"transref", "Job ID/Trans Ref"}, {"category", "Category"},
    {"urgency", "Urgency"}, {"personsshown", "Persons Shown"},
    {"persons", "Persons Shown"}, {"scene", "IPTC Scene"},
    {"genre", "Intellectual Genre"}, {"usageterms", "Rights Usage Terms"},
    {"usage", "Rights Usage Terms"}, {"copyrighturl", "Copyright URL"},
    {"alttext", "Alt Text (Accessibility)"}, {"subject", "IPTC Subject Code"},
    {"extendeddesc", "Extended Description"}, {"modelages", "Model Ages"},
    {"modelinfo", "Additional Model Info"}, {"mining", "Data Mining"},
    {"sourcetype", "Digital Source Type"}, {"personality", "Personality"},
    {"imagerank", "Image Rank"}, {"callforimage", "Call for Image"},
    {"exclusivecov", "Exclusive Coverage"}, {"composition", "Composition"},
    {"routingdest", "Routing Destinations"}, {"routingexcl", "Routing Exclusions"},
};

// The right-hand side must be a keyword that dateParts() answers, otherwise the name gives none.
// "iptcyear4" leads to "year4" and so to the pattern "yyyy"; "iptcdate" leads to "datesort", so it
// gives "20240305" and not the user's short date. "iptctime" is absent because iptcDateValue()
// formats it with a pattern of its own, which is also why needsIPTC() tests for it separately.
constexpr Pair iptcDatePartPairs[] = {
    {"iptcampm", "ampm"}, {"iptcdate", "datesort"}, {"iptcday", "day"}, {"iptcday0", "day0"},
    {"iptcdow", "dow"}, {"iptcdow3", "dow3"}, {"iptchour", "hour"}, {"iptchour0", "hour0"},
    {"iptchour24", "hour24"}, {"iptcminute", "minute"}, {"iptcmonth", "month"}, {"iptcmonth0", "month0"},
    {"iptcmonthname", "monthname"}, {"iptcmonthname3", "monthname3"}, {"iptcmonthnameap", "monthnameap"}, {"iptcsecond", "second"},
    {"iptcyear2", "year2"}, {"iptcyear4", "year4"},
};

// This fixes the names and their order, not the values. setUserVariables() stores whatever keys it
// is given and does not compare them with this list.
constexpr const char *userKeyNames[] = {
    "jobname", "username", "usercompany", "useraddress", "useraddress2", "usercity",
    "userstate", "userzip", "usercountry", "userphone", "usermobile", "userweb",
    "useremail", "usercustom1", "usercustom2", "usercustom3", "clientname", "clientcompany",
    "clientaddress", "clientaddress2", "clientcity", "clientstate", "clientzip", "clientcountry",
    "clientphone", "clientmobile", "clientweb", "clientemail", "clientcustom1", "clientcustom2",
    "clientcustom3",
};

// Shared by catalogue() and ingestCatalogue(), because the second finds the group by this title
// and then shows it under a longer one.
const QString iptcGroupTitle = QStringLiteral("IPTC");

} // namespace

// Looked up with a lower-case name and only once, so "{CAPT}" becomes "capt" and then "caption",
// and the search ends there. A new alias must therefore point at the variable itself: one that
// pointed at "mn" would not reach "month". An alias is also resolved before the built-in names are
// tried, so a key equal to a variable's name would hide that variable, unless it maps to itself as
// "city" does.
const QHash<QString, QString> &aliases()
{
    // A local static is initialised once even when several threads arrive together. Callers such
    // as iptcField() call an accessor twice and compare iterators, which works only because both
    // calls give the same container.
    static const QHash<QString, QString> table = hashOf(aliasPairs);
    return table;
}

const QSet<QString> &exifOnly()
{
    static const QSet<QString> set = [] {
        // Held in a named list so that both iterators below come from the same container. The set
        // then drops the order, which a membership test does not need.
        const QStringList names = listOf(exifOnlyNames);
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    return set;
}

// Groups and names appear in the order written here. The titles are more than labels:
// ingestCatalogue() selects groups by them, so a title changed only here would make its group
// disappear from the ingest window.
const QList<CatalogueGroup> &catalogue()
{
    static const QList<CatalogueGroup> groups = {
        {"File", {"filenamebase", "filename", "prefix", "frame", "frame4", "folder", "folderpath", "type", "filesize"}},
        {"Capture date", {"datesort", "datesortdash", "date", "year4", "year2", "month0", "monthname", "monthname3",
                           "monthnameap", "day0", "dow"}},
        {"Capture time", {"time", "timesort", "hour24", "hour", "minute", "second", "subsecond", "ampm"}},
        {"IPTC date", {"iptcdate", "iptcyear4", "iptcyear2", "iptcmonth0", "iptcmonthname", "iptcday0", "iptcdow",
                        "iptctime"}},
        {"Today / now", {"today", "todaysort", "nowsort", "nowhour24", "nowminute"}},
        {"Camera", {"model", "make", "serialnum", "owner", "firmware", "actuations"}},
        {"Exposure", {"shutter", "aperture", "iso", "comp", "program", "flash", "meteringmode", "whitebalance", "ev"}},
        {"Lens", {"lens", "focallength", "lens35"}},
        {"Size", {"width", "height", "maxdim", "aspect"}},
        {iptcGroupTitle, {"caption", "headline", "keywords", "byline", "credit", "city", "state", "country", "event",
                           "objectname"}},
        {"Cull", {"rating", "colorclass", "tag"}},
        {"Job, user, client", {"jobname", "username", "usercompany", "clientname", "clientcompany"}},
        {"Clipboard", {"clipboardtext"}},
        {"GPS", {"latitude", "longitude", "altitude"}},
        {"Special", {"seqn", "ingestseq", "index", "total", "rand4", "nl", "tab"}},
    };
    return groups;
}

// Filters the full catalogue through a table keyed by group title. The result is a fresh list that
// the caller owns, so changing it does not touch the shared catalogue.
QList<CatalogueGroup> ingestCatalogue()
{
    // The groups the ingest window keeps; an empty list keeps the group's own names.
    static const QHash<QString, QStringList> chosen = {
        {"File", {"filenamebase", "prefix", "frame", "frame4", "folder"}},
        {"Capture date", {}},
        {"Capture time", {}},
        {"Today / now", {}},
        {"Camera", {"model", "serialnum"}},
        {iptcGroupTitle, {}},
        {"Job, user, client", {}},
        {"Special", {"seqn", "ingestseq", "rand4"}},
    };
    QList<CatalogueGroup> groups;
    // The loop runs over the catalogue and not over the table of choices, since a QHash has no
    // dependable order; the groups thus keep the catalogue's sequence.
    for (const CatalogueGroup &group : catalogue()) {
        const auto choice = chosen.constFind(group.title);
        // A group without an entry is dropped, as "Lens" and "GPS" are; a group added to the
        // catalogue stays out of the ingest window until it is entered above.
        if (choice == chosen.constEnd())
            continue;
        const QString title = group.title == iptcGroupTitle ? QStringLiteral("IPTC (from the ingest template)") : group.title;
        // "Camera" shrinks from six names to "model" and "serialnum", while "Capture time",
        // entered with an empty list, keeps all eight of its own. The chosen names go out as
        // written, without a check against the catalogue, and an empty list cannot be used to
        // empty a group.
        groups.append({title, choice->isEmpty() ? group.names : *choice});
    }
    return groups;
}

// Keys are the variable names after alias resolution; iptcField() resolves the name itself, but
// code that searches this table directly has to do so first.
const QHash<QString, QString> &iptcVariables()
{
    static const QHash<QString, QString> table = hashOf(iptcVariablePairs);
    return table;
}

const QHash<QString, QString> &iptcDateParts()
{
    static const QHash<QString, QString> table = hashOf(iptcDatePartPairs);
    return table;
}

// Returned by reference from a list built once, so callers may hold on to it for the life of the
// program.
const QStringList &userKeys()
{
    static const QStringList keys = listOf(userKeyNames);
    return keys;
}

} // namespace Variables
