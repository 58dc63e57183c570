/*
 * Runs whole template texts through Variables::evaluate against one made-up photo. sonyContext
 * builds the context, a test changes the fields it is about, and expectAll compares each row's
 * result with the expected text. Changes made between two tables stay in force for the later ones,
 * so the order of the blocks matters. User variables and the clipboard provider live outside the
 * context and are cleared by the tests that set them.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// A Sony RAW shot at 2024-05-08 14:03:07 (UTC, the tests' zone) with its facts filled by
// hand, as the capture-facts reader would.
Variables::Context sonyContext()
{
    PhotoInfo info;
    info.captureDate = QDateTime(QDate(2024, 5, 8), QTime(14, 3, 7, 250), Qt::UTC);
    info.subsecond = QStringLiteral("25");
    info.make = QStringLiteral("SONY");
    info.model = QStringLiteral("ILCE-7M4");
    info.serial = QStringLiteral("5123456");
    info.lens = QStringLiteral("FE 24-70mm F2.8 GM II");
    info.firmware = QStringLiteral("ILCE-7M4 v2.01");
    // Shown as 35 mm, so the focal length is rounded to whole millimetres.
    info.focalLength = 34.5;
    info.exposure.shutter = 1.0 / 250;
    info.exposure.aperture = 2.8;
    info.exposure.iso = 400;
    info.width = 6000;
    info.height = 4000;
    info.fileSize = 24'812'345;
    info.modified = QDateTime(QDate(2024, 5, 9), QTime(8, 0, 1), Qt::UTC);
    info.extra.insert(QStringLiteral("comp"), QStringLiteral("+0.7"));
    info.extra.insert(QStringLiteral("latitude"), QStringLiteral("51.500000"));
    info.extra.insert(QStringLiteral("duration"), QStringLiteral("1:05"));
    // The last three arguments are the rating, the colour class and the tag, as the marks test
    // reads them back: 3, class 2 (Yellow) and Tagged.
    Variables::Context context(QStringLiteral("/shoots/2024/105MSDCF/DSC01234.ARW"), info, 3, 2, true);
    context.colorClasses = ColorClasses::pm6Qel();
    return context;
}

struct Case
{
    const char *name;
    const char *text;
    const char *expected;
};

void expectAll(const Variables::Context &context, std::initializer_list<Case> cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(Variables::evaluate(QString::fromUtf8(c.text), context), QString::fromUtf8(c.expected)) << c.name;
}

} // namespace

TEST(Variables, TokensFallbacksAndUnknownNames)
{
    Variables::Context context = sonyContext();
    // An IPTC name without a value gives empty text, while an unknown name stays as written,
    // braces included, unless it has a fallback, even an empty one. A range that leaves nothing
    // counts as empty too: {filename:20|short} starts past the 12 characters and gives short.
    expectAll(context, {
        {"case-insensitive names", "{model} {Model} {MODEL}", "ILCE-7M4 ILCE-7M4 ILCE-7M4"},
        {"only UC upper-cases", "{model:uc}", "ILCE-7M4"},
        {"empty IPTC value", "[{caption}]", "[]"},
        {"fallback for empty", "{caption|No caption}", "No caption"},
        {"unknown stays", "{nosuchname}", "{nosuchname}"},
        {"unknown with empty fallback", "a{nosuchname|}b", "ab"},
        {"unknown with modifiers and fallback", "{Nosuch:UC|x}", "x"},
        {"fallback is literal", "{caption|{model}}", "{model}"},
        {"empty-when-missing name", "[{owner}] {foo}", "[] {foo}"},
        {"sequence stays for a later stage", "{seqn}", "{seqn}"},
        {"unclosed brace", "a {model} {model", "a ILCE-7M4 {model"},
        {"stray closing brace", "} {model}", "} ILCE-7M4"},
        {"braces inside a token", "{{model}", "{{model}"},
        {"no tokens", "plain", "plain"},
        {"range beyond the value uses the fallback", "{filename:20|short}", "short"},
    });
    // The third argument replaces an empty result only where the token has no fallback of its own,
    // so - wins in the second line.
    EXPECT_EQ(Variables::evaluate("{caption}", context, QStringLiteral("Not available")), "Not available");
    EXPECT_EQ(Variables::evaluate("{caption|-}", context, QStringLiteral("Not available")), "-");
    EXPECT_EQ(Variables::evaluate("{filename:20}", context, QStringLiteral("n/a")), "n/a");
    EXPECT_EQ(Variables::expand("nosuch", context), std::nullopt);

    context.seqn = QStringLiteral("A0042");
    EXPECT_EQ(Variables::evaluate("{seqn} {auto} {sequence}", context), "A0042 A0042 A0042");
}

TEST(Variables, FileNames)
{
    Variables::Context context = sonyContext();
    // {frame} reads the digits at the end of the base name as a number, so 01234 gives 1234, while
    // {frame4} takes the last four digits as text.
    expectAll(context, {
        {"filename", "{filename} {file}", "DSC01234.ARW DSC01234.ARW"},
        {"ranges", "{filename:0,4} {filename:-3} {filename:2} {filename:0,-4}", "DSC0 ARW C01234.ARW DSC01234"},
        {"parts", "{prefix} {frame} {frame4} {filenamebase} {type} {mediatype}", "DSC 1234 1234 DSC01234 ARW RAW"},
        {"folders", "{folder} {foldernum} {folderpath} {parentfolderpath}", "105MSDCF 105 /shoots/2024/105MSDCF /shoots/2024"},
        {"path", "{path}", "/shoots/2024/105MSDCF/DSC01234.ARW"},
        {"first three upper-cased", "{filenamebase:0,3:lc}", "dsc"},
    });
    context.url = QStringLiteral("/a/IMG_7.JPG");
    expectAll(context, {{"short frame", "{frame4} {frame} {mediatype}", "7 7 JPG"}});
    // Without digits the frame is 0 but {frame4} is empty, and the prefix is the whole base name.
    context.url = QStringLiteral("/a/cover.jpg");
    expectAll(context, {{"no frame", "{frame} {prefix} [{frame4}] [{foldernum}]", "0 cover [] []"}});
    // Twenty nines don't fit a 64-bit number, so {frame} gives 0; {frame4} still gives 9999.
    context.url = QStringLiteral("/a/frame99999999999999999999.jpg");
    expectAll(context, {{"frame beyond 64 bits", "{frame} {frame4}", "0 9999"}});
}

TEST(Variables, CameraExposureAndSize)
{
    Variables::Context context = sonyContext();
    // The APEX values are rounded only for display: f/2.8 gives 2.97 and 1/250 s gives 7.97, shown
    // as 3.0 and 8.0, yet their sum 10.94 shows as 10.9. ISO 400 is two stops above 100, so
    // {ev100} is two lower, 8.9.
    expectAll(context, {
        {"camera", "{make} {model} {serialnum} {serial} {snum} {firmware}",
         "SONY ILCE-7M4 5123456 5123456 5123456 ILCE-7M4 v2.01"},
        {"lens", "{lens} {focallength}", "FE 24-70mm F2.8 GM II 35 mm"},
        {"exposure", "{shutter} {aperture} {iso} {f} {ss}", "1/250 s f/2.8 400 f/2.8 1/250 s"},
        {"apex", "{av} {tv} {sv} {ev} {ev100}", "3.0 8.0 7.0 10.9 8.9"},
        {"extras", "{comp} {duration} {gps}", "+0.7 1:05 Yes"},
        {"always empty", "[{focusmode}] [{gdrf}] {gpsdirref}", "[] [] {gpsdirref}"},
        {"size", "{w}x{h} {x}x{y} {maxdim} {pixels} {aspect}", "6000x4000 6000x4000 6000 24000000 1.50"},
        {"file size", "{filesize} {bytes}", "24.8 MB 24812345"},
    });
    context.info = PhotoInfo();
    expectAll(context, {
        {"absent facts", "[{iso}] [{aperture}] [{av}] [{ev}] [{focallength}] [{aspect}] {gps} {subsecond}",
         "[] [] [] [] [] [] No 00"},
        {"zero size", "{filesize}", "Zero KB"},
    });
    // A height without a width, an infinite focal length and an aperture of 0, whose logarithm is
    // not finite, each have to give empty text, not a number.
    context.info.height = 4000;
    context.info.focalLength = std::numeric_limits<double>::infinity();
    context.info.exposure.aperture = 0;
    expectAll(context, {{"damaged facts", "[{aspect}] [{focallength}] [{av}]", "[] [] []"}});
}

TEST(Variables, FileSizesInTheFileStyle)
{
    Variables::Context context = sonyContext();
    // Units step by 1000, with no decimals for KB, up to one for MB and up to two for GB. Rounding
    // can lift a size to the next unit: 999,499 bytes is 999 KB, but 999,500 would be 1000 KB and
    // so reads 1 MB.
    const std::pair<qint64, const char *> cases[] = {
        {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {1499, "1 KB"}, {999'499, "999 KB"},
        {999'500, "1 MB"}, {2'000'000, "2 MB"}, {2'060'000, "2.1 MB"}, {1'234'567'890, "1.23 GB"},
        {5'000'000'000'000, "5 TB"},
    };
    for (const auto &[bytes, expected] : cases) {
        context.info.fileSize = bytes;
        EXPECT_EQ(Variables::evaluate("{filesize}", context), QLatin1String(expected)) << bytes;
    }
}

TEST(Variables, CullMarks)
{
    Variables::Context context = sonyContext();
    // With no Label in the IPTC values, {label} gives the name of the colour class.
    expectAll(context, {
        {"marks", "{rating} {numstars} {num*} {stars} {colorclass} {colorclassval} {label} {tag}",
         "3 *** *** 3 Yellow 2 Yellow Tagged"},
    });
    // A rating of -1 keeps its number but has no stars; class 9 has no name here, and an IPTC
    // Label goes before the class.
    context.rating = -1;
    context.colorClass = 9;
    context.tagged = false;
    context.iptc.insert(QStringLiteral("Label"), QStringLiteral("Approved"));
    expectAll(context, {{"reject, no class", "{rating} [{numstars}] [{colorclass}] {label} {tag}", "-1 [] [] Approved Untagged"}});
}

TEST(Variables, DatesOfThePhotoNowAndIPTC)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The short date follows the desktop's locale: these rows are the United States' forms.
    const ScopedEnvironmentVariable dates("LC_ALL", "en_US.UTF-8");
    Variables::Context context = sonyContext();
    expectAll(context, {
        {"capture date", "{datesort} {year4}-{mn0}-{day0} {time} {date}", "20240508 2024-05-08 16:03:07 5/8/24"},
        {"modification", "{moddatesort} {modtime} {moddate}", "20240509 10:00:01 5/9/24"},
        {"iptc date falls back to the photo", "{iptcdate} {iptctime}", "20240508 160307+0200"},
    });
    // The spaces around the date are ignored. A date without a time counts as midnight in the
    // current zone, which is +0100 in December.
    context.iptc.insert(QStringLiteral("Date Created"), QStringLiteral(" 2023-12-24 "));
    expectAll(context, {{"iptc day", "{iptcdate} {iptcmonthname} {idow} {iptctime}", "20231224 December Sunday 000000+0100"}});
    context.iptc.insert(QStringLiteral("Date Created"), QStringLiteral("20240508T140307"));
    expectAll(context, {{"iptc time", "{iptctime}", "140307+0200"}});
    // There is no month 13, so the value is passed over and the photo's own date is used again.
    context.iptc.insert(QStringLiteral("Date Created"), QStringLiteral("2024-13-45"));
    expectAll(context, {{"invalid iptc date", "{iptcdate}", "20240508"}});

    const QString today = Variables::evaluate("{todaysort}", context);
    EXPECT_EQ(today.size(), 8);
    EXPECT_EQ(Variables::evaluate("{nowsort} {tdys}", context), today + " " + today);
    EXPECT_EQ(Variables::evaluate("{nowsubsecond}", context).size(), 2);
    // No brace left means that all three names were resolved.
    EXPECT_FALSE(Variables::evaluate("{today} {yesterday} {tomorrow}", context).contains('{'));

    // Without a capture date its tokens stay as written; without a modification date {moddate}
    // gives empty text but {modtime} stays.
    context.info.captureDate.reset();
    context.info.modified.reset();
    expectAll(context, {{"no photo date", "{datesort} {time} {monthnameap} [{moddate}] {modtime}",
                         "{datesort} {time} {monthnameap} [] {modtime}"}});
}

TEST(Variables, IPTCAndUserValues)
{
    Variables::Context context = sonyContext();
    context.iptc = {
        {"Description/Caption", "Bride arrives"},
        {"Creator/Photographer", "Ann Lee"},
        {"City", "Bonn"},
        {"Supplemental Categories", "A; B"},
    };
    Variables::setUserVariables({{"jobname", "Smith wedding"}});
    // The category list is split at the semicolon and trimmed, so {suppcat2} is B and the missing
    // third is empty, while {suppcat4} stays as written. {clientname} is known but unset, hence
    // empty.
    expectAll(context, {
        {"fields and aliases", "{caption} / {name} / {byline} / {city} / {hdln}", "Bride arrives / Ann Lee / Ann Lee / Bonn / "},
        {"supplemental categories", "{suppcat1} {suppcat2} [{suppcat3}] {sup2} {suppcat4}", "A B [] B {suppcat4}"},
        {"user variables", "{jobname} [{clientname}] {job}", "Smith wedding [] Smith wedding"},
        {"batch place", "{index}/{total} [{ingestseq}]", "1/1 []"},
        {"special characters", "a{nl}b{tab}c", "a\nb\tc"},
    });
    Defaults::standard().remove("userVariables");
}

TEST(Variables, RandomNumbersAndClipboard)
{
    const Variables::Context context = sonyContext();
    // Repeated because a single draw would seldom show a wrong bound. The lower bounds of 1000 and
    // 100 keep the full number of digits without leading zeros.
    for (int i = 0; i < 50; ++i) {
        const int four = Variables::evaluate("{rand4}", context).toInt();
        EXPECT_GE(four, 1000);
        EXPECT_LE(four, 9999);
        const int three = Variables::evaluate("{rand3}", context).toInt();
        EXPECT_GE(three, 100);
        EXPECT_LE(three, 999);
        EXPECT_LE(Variables::evaluate("{rand10}", context).toInt(), 9);
    }
    Variables::setClipboardProvider([] { return QStringLiteral("from the clipboard"); });
    EXPECT_EQ(Variables::evaluate("{clipboardtext}", context), "from the clipboard");
    Variables::setClipboardProvider([] { return QString(); });
}

TEST(Variables, EveryAliasLeadsSomewhere)
{
    Variables::Context context = sonyContext();
    // Without a number {seqn} stays unresolved, and its aliases would fail the check below.
    context.seqn = QStringLiteral("0001");
    for (auto alias = Variables::aliases().cbegin(); alias != Variables::aliases().cend(); ++alias)
        EXPECT_NE(Variables::value(alias.key(), context), std::nullopt) << alias.key().toStdString() << " -> " << alias.value().toStdString();
}
