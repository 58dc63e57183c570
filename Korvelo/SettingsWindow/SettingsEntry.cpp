/*
 * Holds the search index of the settings window and answers queries from it. makeIndex() writes
 * the table, all() builds it on first use and keeps it, and hits() runs matches() over each entry
 * in turn. pmNotes() is a second, separate lookup for names that have no setting to jump to; it
 * yields sentences instead of entries. The two follow different rules: matches() takes the query
 * word by word, pmNotes() as one phrase. Case is ignored in both.
 */
#include "Korvelo/SettingsWindow/SettingsEntry.h"

#include <QLocale>
#include <QMap>

#include <algorithm>

namespace {

using P = SettingsPage;

// The values are given by position, so the arguments must stay in the order of SettingsEntry's
// members: title, detail, page, anchor, words, pm. Five of the six are strings, and two of them
// swapped would still compile. The table holds characters such as ®, – and ↑, hence UTF-8.
SettingsEntry row(const char *title, const char *detail, P page, const char *anchor, const char *words, const char *pm)
{
    return SettingsEntry{QString::fromUtf8(title), QString::fromUtf8(detail), page, QString::fromUtf8(anchor),
                         QString::fromUtf8(words), QString::fromUtf8(pm)};
}

// The order of the rows is the order of the results, since hits() doesn't rank. A row's anchor
// must be spelt exactly as the page gives it to its widget: the Preview rows, for instance, use
// "wheel", "doubleclick", "pairJPEG" and the other names set in PreviewPage. With a different
// spelling the row would still be found, but SettingMark::find would return null for it.
QList<SettingsEntry> makeIndex()
{
    // Places shared by several rows. The text serves twice: it is searched along with the rest,
    // and ResultRow shows it after the page's title. A row with an empty one shows the page's
    // title alone.
    const char *pmPreview = "Photo Mechanic®: Preview";
    const char *pmSheet = "Photo Mechanic®: Contact Sheet";
    const char *pmFiles = "Photo Mechanic®: Files";
    const char *pmLaunching = "Photo Mechanic®: Launching";
    const char *pmGeneral = "Photo Mechanic®: General";
    // The fifth argument is searched but not shown by ResultRow, so it is the place for synonyms
    // and for both spellings, as in "colour color". Rows may share an anchor when they lead to the
    // same spot: "Thumbnails for network drives" and "Cache size limit" both go to "thumbCache".
    // An empty detail is allowed, and the result then has one line fewer.
    return {
        row("Number keys set star ratings or colour classes", "1–5 stars, or colour classes 1–8; 0 clears", P::accessibility,
            "numberKeys", "stars rating colour color class label single key shortcuts 1 2 3 4 5",
            "Photo Mechanic®: Accessibility › Single key shortcuts"),
        row("Space bar tags photos", "Space tags and untags, as T does, instead of opening the Preview (off unless you turn it on)",
            P::accessibility, "spaceTags", "space bar spacebar tag untag single key shortcuts", ""),
        row("When a card is inserted", "Open Ingest, open its contact sheet, or do nothing", P::launching, "cardMount",
            "card mount memory card plug in ingest automatic", pmLaunching),
        row("Open new folders In Stacks or One by One", "Or ask each time", P::contactSheet, "openFolders",
            "stacks cull mode one by one ask", ""),
        row("Default sorting", "How a new contact sheet is sorted", P::contactSheet, "sort", "sort order capture time filename", pmSheet),
        row("Wrap around at the first and last photo", "Moving past the end goes back to the start", P::contactSheet, "wrap",
            "wrap loop next previous", pmSheet),
        row("Thumbnail labels", "Up to three lines of variables under each thumbnail", P::contactSheet, "labels",
            "label caption filename variables text under thumbnails", pmSheet),
        row("Contact sheet look", "Thumbnail size, frames, colours and selection", P::contactSheet, "look",
            "appearance theme colour background frame selection highlight", pmSheet),
        row("On startup", "Restore contact sheets, open an empty one, or show Open or Ingest", P::general, "startup",
            "launch open restore session", pmGeneral),
        row("Open at login", "Start Korvelo when you log in to this computer", P::general, "login", "startup login boot", ""),
        row("Colour class names and colours", "The name and colour of each of the eight colour classes", P::general, "classes",
            "color colour class label names red yellow green", pmGeneral),
        row("Synchronise colour class with the XMP label", "So Lightroom sees the same colour", P::iptc, "syncLabel",
            "lightroom label colour color xmp iptc", pmGeneral),
        row("Typing help: suggestions and field lists", "Suggest as you type (Tab accepts), saved and recent values per field, a word list",
            P::iptc, "typingHelp", "autocomplete auto-complete suggest suggestions typing recent saved values list word list tab",
            "Photo Mechanic®: Set Autocomplete"),
        row("Write captions into camera-signed photos", "Breaks their Content Credentials, as Photo Mechanic® does; off unless chosen",
            P::iptc, "captionSigned", "content credentials c2pa signed signature caption template authenticity", ""),
        row("Code replacements", "Short codes typed in captions that expand to names and text", P::iptc, "codes",
            "codes replacement captions shortcuts names text expansion", "Photo Mechanic®: Edit › Code Replacements"),
        row("Code character", "The character round a code: =h23=, \\h23\\ and so on", P::iptc, "codeChar",
            "code replacement delimiter backslash equals character roster",
            "Photo Mechanic®: Preferences › IPTC/XMP › Code Replacement"),
        row("Double-click in the Navigator", "Opens a new contact sheet or replaces the current one", P::files, "doubleClick",
            "navigator favorites favourites folder open", pmFiles),
        row("File Manager tag colours in the Navigator", "Show the folders' File Manager tags", P::files, "finderTags",
            "tags finder colour", ""),
        row("Warn when deleting photos", "Ask before moving photos to the Trash", P::files, "deleteWarn",
            "delete trash bin warning confirm", pmFiles),
        row("Move to Trash sound", "Play the sound when photos go to the Trash", P::files, "trashSound", "sound noise delete", ""),
        row("External editor", "The app Edit (Ctrl+E) opens photos in, e.g. Photoshop", P::launching, "editor",
            "photoshop editor lightroom affinity open with edit launch", pmLaunching),
        row("Ask before opening more than 5 photos in the editor", "", P::launching, "editor", "many photos ask", ""),
        row("Mouse scroll wheel: zoom or next photo",
            "Zoom, go to the next / previous photo, or nothing; Ctrl+scroll and pinch always zoom", P::preview, "wheel",
            "scroll wheel zoom mouse trackpad next previous photo advance", pmPreview),
        row("Double-click the Preview to go back to the contact sheet", "Photo Mechanic®'s way; off, a click zooms at once",
            P::preview, "doubleclick", "double click close preview back contact sheet grid return", pmPreview),
        row("Keep spaces in renamed file names", "Ingest's Rename as keeps spaces, as Photo Mechanic® does", P::files,
            "keepSpaces", "space spaces rename file name dash hyphen ingest", "Photo Mechanic®: Ingest"),
        row("Lightroom edits on Fuji RAF, Nikon NEF and other RAWs",
            "Shown through Adobe DNG Converter, as Photo Mechanic®'s render cache", P::preview, "sidecarEdits",
            "lightroom camera raw edits xmp sidecar raf nef cr3 dng converter render cache", "Photo Mechanic®: Render Cache"),
        row("A list of matches as you type, taken with Return", "Photo Mechanic®'s way: ↑↓ to choose, Return or Tab to take one",
            P::iptc, "suggestList", "autocomplete suggestions list return enter tab caption typing", "Photo Mechanic®: IPTC/XMP"),
        row("Text size in the metadata fields", "Bigger caption and field text, for a laptop on a stand", P::iptc,
            "fieldTextSize", "text size font bigger larger caption fields zoom readable", "Photo Mechanic®: IPTC/XMP"),
        row("Smart zoom (Z key)", "Z goes to the last spot, a face or the middle, in your order", P::preview, "zoom",
            "zoom z key 100% face focus magnify loupe", pmPreview),
        row("Crop keeps its shape", "Or free, Lightroom's way, with Shift to keep it", P::preview, "crop",
            "crop ratio aspect shift lightroom", ""),
        row("Move to the next photo after rating, colour class or tag", "Auto-advance", P::preview, "advance",
            "advance next automatically rating stars colour tag", pmPreview),
        row("Info panel text", "What the Preview's Info panel shows, as variables", P::preview, "info",
            "info panel exif metadata variables", pmPreview),
        row("RAW+JPEG pairs: show the JPEG", "For thumbnails and the Preview, instead of the RAW's own preview", P::preview,
            "pairJPEG", "raw jpeg jpg pair preview soft sharp crisp embedded", pmPreview),
        row("Clipping levels", "Where highlights and shadows count as clipped", P::preview, "clipping",
            "clipping highlights shadows blinkies exposure warning", ""),
        row("Thumbnails for network drives", "Keep thumbnails of NAS photos on this computer", P::caching, "thumbCache",
            "nas network synology cache thumbnails render cache speed slow", "Photo Mechanic®: Caching, Render Cache"),
        row("Cache size limit", "The most the thumbnail cache may take", P::caching, "thumbCache", "disk space size limit gb cache",
            "Photo Mechanic®: Caching"),
        row("Clear caches", "Thumbnails, stacks and safety copies, with their sizes", P::caching, "kept",
            "clear delete space disk cache stacks safety copies backups", "Photo Mechanic®: Caching"),
        row("How long unused caches are kept", "3, 6 or 12 months, or never cleared", P::caching, "tidy",
            "months clear old tidy housekeeping", ""),
        row("Keyboard shortcuts", "Change any menu command's shortcut; saved sets", P::shortcuts, "shortcuts",
            "keys shortcuts hotkeys keyboard customise customize", "Photo Mechanic®: Edit › Keyboard Shortcuts"),
        row("Social media sizes", "Instagram and other sizes for sharing", P::social, "social",
            "instagram facebook social share size crop", ""),
        row("Share size and quality", "For phones, large, full size or social", P::mostUsed, "share", "share airdrop quality size", ""),
        row("Email account", "Gmail, iCloud or another account Korvelo sends from", P::email, "mail",
            "email gmail icloud smtp send account google", "Photo Mechanic®: File › Email Photos"),
        row("Upload connections", "FTP, FTPS and SFTP servers", P::email, "upload", "ftp sftp upload server transfer",
            "Photo Mechanic®: File › FTP Photos"),
        row("Prepare stacks while ingesting", "So a new folder opens stacked straight away", P::korvelo, "stacks",
            "stacks ingest similar burst", ""),
        row("Find faces and words after a project ingest", "For People and search", P::korvelo, "faces",
            "people faces names recognition text ocr", ""),
        row("Import Photo Mechanic® 6 settings", "Colour classes, labels, Metadata Template and more", P::importPM, "import",
            "photo mechanic pm6 import migrate settings camera bits", ""),
        row("Show Home when Korvelo opens", "The tiles screen", P::mostUsed, "home", "home tiles start screen", ""),
        row("New look", "Shading, glass Home tiles and the project view", P::mostUsed, "home", "appearance theme old look", ""),
    };
}

// Photo Mechanic® settings with no counterpart here, and the page with the nearest ones.
const QMap<QString, SettingsPage> &pmOnly()
{
    // Built on the first call and kept. The names are in lower case because pmNotes() capitalises
    // them for display. Each spelling is an entry of its own: the query "colour" finds only
    // "colour management", while "management" is part of both and brings two notes.
    static const QMap<QString, SettingsPage> names = {
        {QStringLiteral("render cache"), P::caching},      {QStringLiteral("disk cache"), P::caching},
        {QStringLiteral("colour management"), P::preview}, {QStringLiteral("color management"), P::preview},
        {QStringLiteral("gps"), P::iptc},                  {QStringLiteral("image rotation"), P::preview},
    };
    return names;
}

// Both texts are lower-cased in the same way, so "FTP" finds "ftp". The search is for a run of
// characters, not for whole words: "thumb" finds "thumbnails". An empty `part` counts as found in
// any text.
bool containsIgnoringCase(const QString &text, const QString &part)
{
    // Under the user's locale: a lower-cased comparison keeps accents apart, as asked.
    const QLocale locale;
    return locale.toLower(text).contains(locale.toLower(part));
}

QString capitalisedWords(const QString &name)
{
    // Empty pieces are kept, so repeated spaces survive the split and the join. "render cache"
    // becomes "Render Cache".
    QStringList words = name.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// The title is part of the identity because page and anchor don't suffice: "Thumbnails for network
// drives" and "Cache size limit" agree in both. Rewording a title therefore changes the entry's
// id.
QString SettingsEntry::id() const
{
    return SettingsPages::title(page) + QLatin1Char('|') + anchor + QLatin1Char('|') + title;
}

// Each word of the query must occur somewhere in the entry, in any order and in any field. "size
// disk" matches "Cache size limit": "size" is in its title and "disk" among its extra words. A
// query that is empty or only spaces has no words to fail, so it matches.
bool SettingsEntry::matches(const QString &query) const
{
    // The spaces between the fields keep them apart: a query word holds no space itself, so it
    // can't match the end of one field run together with the start of the next.
    const QString searched = QStringList{title, detail, words, pm, SettingsPages::title(page)}.join(QLatin1Char(' '));
    const QStringList queryWords = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(queryWords.cbegin(), queryWords.cend(),
                       [&searched](const QString &word) { return containsIgnoringCase(searched, word); });
}

// One list for the whole program, made when first asked for. It is constant and lives until exit,
// so references to its entries stay good; hits() still returns copies.
const QList<SettingsEntry> &SettingsEntry::all()
{
    static const QList<SettingsEntry> index = makeIndex();
    return index;
}

// Results keep the order of the table. An empty query returns the whole index, and one that
// nothing matches returns an empty list.
QList<SettingsEntry> SettingsEntry::hits(const QString &query)
{
    QList<SettingsEntry> found;
    for (const SettingsEntry &entry : all()) {
        if (entry.matches(query))
            found.append(entry);
    }
    return found;
}

// Gives one sentence for each name in pmOnly() that the query touches, in either direction.
// "cache" is part of two names and brings "Disk Cache", then "Render Cache"; "gps settings"
// contains the name "gps" and brings that one.
QStringList SettingsEntry::pmNotes(const QString &query)
{
    QStringList notes;
    // A QMap walks its names in ascending order, which is the order asked for.
    for (auto it = pmOnly().cbegin(); it != pmOnly().cend(); ++it) {
        // The query is compared whole, so word order counts here: "cache render" brings no note,
        // though matches() would accept it for an entry with both words. An empty query is part of
        // each name and brings a note for all of them.
        if (!containsIgnoringCase(it.key(), query) && !containsIgnoringCase(query, it.key()))
            continue;
        // Giving arg() both texts at once fills the two places in a single pass, so a percent sign
        // in the first text couldn't be taken for the second place.
        notes.append(QStringLiteral("Photo Mechanic®'s %1 has no setting of its own here; the nearest are in %2.")
                         .arg(capitalisedWords(it.key()), SettingsPages::title(it.value())));
    }
    return notes;
}
