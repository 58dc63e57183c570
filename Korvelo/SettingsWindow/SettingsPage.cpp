/*
 * Keeps one fixed table row per settings page and answers questions about a page from it: title,
 * symbol, tile colour and hint. Lookups by page index the table with the enum value, while lookups
 * by text walk it comparing titles. Since the title is also what gets stored as the remembered
 * page, saved() turns a stored value back into a page and falls back to General. The reset keys
 * stand apart from the table, in a switch over the pages.
 */
#include "Korvelo/SettingsWindow/SettingsPage.h"

#include "Korvelo/Common/Appearance/SystemColors.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include <array>

namespace SettingsPages {

namespace {

// The text fields point at UTF-8 literals, so they are read through QString::fromUtf8; the ® in
// the import page's hint depends on that.
struct Facts
{
    SettingsPage page;
    const char *title;
    const char *symbol;
    QColor tile;
    const char *hint;
};

// Tiles for Preview and for Email & Upload; the other rows take their colour from SystemColors.
const QColor purple(175, 82, 222);
const QColor cyan(50, 173, 230);

// Rows must stand in the order of the SettingsPage enumerators, because factsOf() uses the enum
// value as the index. A new page needs its enumerator and its row at the same position, and the
// array size raised in both places. The table is built on the first call and lives until the
// program ends, so references into it stay good.
const std::array<Facts, 14> &facts()
{
    static const std::array<Facts, 14> table{{
        {SettingsPage::mostUsed, "Most Used", "star.fill", SystemColors::orange(),
         "The settings people change most, gathered from the other pages."},
        {SettingsPage::general, "General", "gearshape.fill", SystemColors::grey(),
         "What happens when Korvelo opens, and your colour class names and colours."},
        {SettingsPage::files, "Files", "folder.fill", SystemColors::teal(),
         "Double-clicking folders, File Manager tags and deleting."},
        {SettingsPage::contactSheet, "Contact Sheet", "square.grid.3x3.fill", SystemColors::blue(),
         "How photos are sorted, labelled and stepped through, and how the sheet looks."},
        {SettingsPage::launching, "Launching", "arrow.up.forward.app.fill", SystemColors::green(),
         "Your photo editor, and what happens when a card goes in."},
        {SettingsPage::iptc, "IPTC/XMP", "tag.fill", SystemColors::yellow(),
         "Labels written for Lightroom, and code replacements for captions."},
        {SettingsPage::preview, "Preview", "eye.fill", purple,
         "Zoom, crop, moving on after rating, the Info panel and RAW+JPEG pairs."},
        {SettingsPage::caching, "Caching", "internaldrive.fill", SystemColors::teal(),
         "What Korvelo keeps on this computer, how big it is and how long it's kept."},
        {SettingsPage::accessibility, "Accessibility", "accessibility", SystemColors::grey(), "What the number keys do."},
        {SettingsPage::shortcuts, "Keyboard Shortcuts", "keyboard.fill", SystemColors::grey(),
         "Every menu command's keyboard shortcut. Also in the Korvelo menu."},
        {SettingsPage::social, "Social Sizes", "square.and.arrow.up.fill", SystemColors::red(),
         "The sizes offered by Share for Social Media and Export."},
        {SettingsPage::email, "Email & Upload", "envelope.fill", cyan,
         "The email account Korvelo sends from, and upload (FTP/SFTP) connections."},
        {SettingsPage::korvelo, "Korvelo", "person.2.fill", SystemColors::blue(), "Stacks and finding faces after an ingest."},
        {SettingsPage::importPM, "From Photo Mechanic", "square.and.arrow.down.fill", SystemColors::grey(),
         "Bring your Photo Mechanic® 6 settings across."},
    }};
    return table;
}

const Facts &factsOf(SettingsPage page)
{
    // SettingsPage::preview has the value 6 and so reads the seventh row. The index is not
    // checked, so the value has to be a real enumerator.
    return facts()[size_t(page)];
}

} // namespace

// Follows the table's order, which is the enum's order, and so fixes the order of the sidebar
// rows. The list is built once and handed out by reference.
const QList<SettingsPage> &allCases()
{
    static const QList<SettingsPage> pages = [] {
        QList<SettingsPage> list;
        for (const Facts &entry : facts())
            list.append(entry.page);
        return list;
    }();
    return pages;
}

// Not passed through tr(): the same text is compared with the stored value, so a title that varied
// by language would no longer be found.
QString title(SettingsPage page)
{
    return QString::fromUtf8(factsOf(page).title);
}

// An empty text gives none, since no row has an empty title.
std::optional<SettingsPage> fromTitle(const QString &text)
{
    for (const Facts &entry : facts()) {
        if (text == QString::fromUtf8(entry.title))
            return entry.page;
    }
    return std::nullopt;
}

// Renaming a page in the table makes values stored under its old title open General, unless the
// old title is added here as the import page's are.
SettingsPage saved(const QVariant &stored)
{
    // An invalid QVariant, as for a setting without a value, is not a string either and ends here.
    if (stored.typeId() != QMetaType::QString)
        return SettingsPage::general;
    const QString text = stored.toString();
    // Neither text is a title in the table, so fromTitle() would find nothing and the page would
    // become General.
    if (text == QLatin1String("Import") || text == QLatin1String("Import from Photo Mechanic"))
        return SettingsPage::importPM;
    return fromTitle(text).value_or(SettingsPage::general);
}

QString symbol(SettingsPage page)
{
    return QString::fromUtf8(factsOf(page).symbol);
}

QColor tileColour(SettingsPage page)
{
    return factsOf(page).tile;
}

QString hint(SettingsPage page)
{
    return QString::fromUtf8(factsOf(page).hint);
}

// Some keys belong to two pages: "defaultSort" is listed for Most Used and Contact Sheet,
// "syncColorClassLabel" for General and IPTC/XMP. Resetting one page therefore also resets that
// setting on the other.
std::optional<QStringList> resetKeys(SettingsPage page)
{
    switch (page) {
    case SettingsPage::mostUsed:
        return QStringList{"singleKeyColorClass", "cardMountAction", "cullModeDefault", "defaultSort",
                           "advanceWhen.rating", "advanceWhen.colorClass", "advanceWhen.tag", "shareSize",
                           "shareQuality", "showHomeAtLaunch"};
    case SettingsPage::general:
        return QStringList{"startupOperation", "colorClassNames", "colorClassColors", "syncColorClassLabel"};
    case SettingsPage::files:
        return QStringList{"doubleClickNewSheet", "navigatorFinderTags", RenameTemplate::keepSpacesKey(),
                           "neverWarnDelete", "trashSound"};
    case SettingsPage::contactSheet:
        return QStringList{"defaultSort", "cullModeDefault", "wrapAround", "thumbnailLabels"};
    case SettingsPage::launching:
        return QStringList{"cardMountAction", "editorApp", "editManyNoAsk"};
    case SettingsPage::iptc:
        return QStringList{"syncColorClassLabel", CodeReplacements::delimiterKey, "captionSignedOriginals", "fieldSuggest",
                           "fieldLists", "fieldSuggestLetters", "fieldSuggestCodes", "fieldSuggestFile",
                           "fieldSuggestPMList", "fieldTextSize"};
    case SettingsPage::preview:
        return QStringList{"wheelZooms", "previewWheelAction", "previewDoubleClickCloses", "smartZoom", "zoomPriority",
                           "cropShiftLocks", "advanceWhen.tag", "advanceWhen.colorClass", "advanceWhen.rating",
                           "infoText", "previewPairJPEG", "sidecarEditsViaDNGConverter"};
    case SettingsPage::caching:
        return QStringList{"thumbCachePolicy", "thumbOfferOn", "thumbCacheLimitGB", "cacheKeepDays"};
    case SettingsPage::accessibility:
        return QStringList{"singleKeyColorClass", "spaceTags"};
    case SettingsPage::korvelo:
        return QStringList{"ingestPrepareStacks", "peopleAfterIngest"};
    // These pages are named one by one instead of under a default label, so a compiler that checks
    // switches over enums can point out a page added later. They give no list at all, which
    // differs from an empty list.
    case SettingsPage::shortcuts:
    case SettingsPage::social:
    case SettingsPage::email:
    case SettingsPage::importPM:
        break;
    }
    return std::nullopt;
}

} // namespace SettingsPages
