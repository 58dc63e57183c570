/*
 * Exercises tables of text codes, from parsing one tab-separated text to expanding codes inside a
 * caption. The parse tests work on strings alone; the fixture tests write files to a temporary
 * folder, list them in in-memory settings and ask one CodeReplacements object for lookups and
 * expansions. Files are listed in order of rising priority, and a lookup picks up a changed file
 * through its modification time. The hot code tests add a photo context, whose values choose the
 * row that fills a name in brackets.
 */
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include "KorveloCore/Metadata/Templates/Variables.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

using Table = CodeReplacements::Table;
using HotSpace = CodeReplacements::HotSpace;

// Stops at the first NUL, so inputs that contain zero bytes are built from QByteArray with an
// explicit length instead.
QByteArray utf8(const char *text) { return QByteArray(text); }

// A table over files written in a temporary folder, with settings in memory.
class CodeFiles : public testing::Test
{
protected:
    // Writes `bytes` under `name` with a modification time `second` seconds after a fixed
    // moment, so a rewrite is seen as a change however fast it follows.
    QString write(const QString &name, const QByteArray &bytes, int second = 0)
    {
        const QString path = folder.filePath(name);
        TestFiles::put(path, bytes);
        // Two writes with the same `second` leave the same time stamp, which the reload test
        // relies on to hide a change.
        const struct timeval times[2] = {{1700000000 + second, 0}, {1700000000 + second, 0}};
        EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        return path;
    }

    // Replaces the whole list with `paths`, all enabled. The order matters: the last path has the
    // highest priority.
    void use(const QStringList &paths)
    {
        QList<CodeReplacements::FileEntry> entries;
        for (const QString &path : paths)
            entries.append({path, true});
        codes.setFiles(entries);
    }

    QTemporaryDir folder;
    // Declared before `codes`, which is built from it and goes on reading it, so it is constructed
    // first and destroyed last.
    Defaults settings;
    CodeReplacements codes{settings};
};

} // namespace

TEST(CodeReplacementsParse, RowsFieldsAndQuotes)
{
    // In the `q` row a cell loses its outer quotes and a doubled quote inside becomes one, so "a
    // ""b"" c" gives a "b" c. A cell that is a single quote stays as it is, and so does the
    // unpaired quote inside "x"y". The cell `// a comment` is dropped, while `//kept` remains a
    // value.
    const Table table = CodeReplacements::parse(QStringLiteral(
        "h23\tHotel 23\tH23 short\n"
        "c\tChurch\t// a comment\n"
        "slash\t//kept\n"
        "q\t\"\"\t\"\t\"a \"\"b\"\" c\"\t\"x\"y\"\n"
        "lonely\n"
        "\tno code\n"
        "empty\t\n"
        "   \t \n"
        "// a comment line\n"
        "dup\tfirst\n"
        "dup\tsecond\n"
        "\"quoted\"\tcode\n"
        "Case\tupper\n"
        "case\tlower\n"));
    EXPECT_EQ(table.rows.value("h23"), QStringList({"Hotel 23", "H23 short"}));
    EXPECT_EQ(table.rows.value("c"), QStringList({"Church"}));
    EXPECT_EQ(table.rows.value("slash"), QStringList({"//kept"}));
    EXPECT_EQ(table.rows.value("q"), QStringList({"", "\"", "a \"b\" c", "x\"y"}));
    // A line without a tab makes no row, while `empty`, which has a tab and nothing after it,
    // makes a row with one empty replacement.
    EXPECT_FALSE(table.rows.contains("lonely"));
    EXPECT_FALSE(table.rows.contains(""));
    EXPECT_EQ(table.rows.value("empty"), QStringList({""}));
    EXPECT_EQ(table.rows.value("dup"), QStringList({"second"}));
    EXPECT_EQ(table.rows.value("quoted"), QStringList({"code"}));
    EXPECT_EQ(table.rows.value("Case"), QStringList({"upper"}));
    EXPECT_EQ(table.rows.value("case"), QStringList({"lower"}));
    // The nine are h23, c, slash, q, empty, dup, quoted, Case and case: the repeated dup counts
    // once, and the two spellings of case stay apart.
    EXPECT_EQ(table.rows.size(), 9);
}

TEST(CodeReplacementsParse, EveryLineBreakAndLeadingByteOrderMarks)
{
    // Mixes CR, CR LF, vertical tab, form feed, U+0085, U+2028 and U+2029 as line ends. The mark
    // before `h` stands in the middle of the text, so a parser that strips a mark just at the very
    // start would miss that code.
    const QString text = QStringLiteral("a\t1\rb\t2\r\nc\t3\vd\t4\fe\t5") + QChar(0x85) + "f\t6" + QChar(0x2028)
        + "g\t7" + QChar(0x2029) + QChar(0xFEFF) + "h\t8\n\n\n" + QChar(0xFEFF) + QChar(0xFEFF) + "i\t9";
    const Table table = CodeReplacements::parse(text);
    for (const char *code : {"a", "b", "c", "d", "e", "f", "g", "h"})
        EXPECT_TRUE(table.rows.contains(QLatin1String(code))) << code;
    // Only one mark is removed: the second stays part of the code.
    EXPECT_EQ(table.rows.value(QString(QChar(0xFEFF)) + "i"), QStringList({"9"}));
}

TEST(CodeReplacementsParse, HeadersGeneratorsDefaultsAndHotSpaces)
{
    const Table table = CodeReplacements::parse(QStringLiteral(
        "//##Code\tName\t Initials \t\tName\n"
        "//==\t{serialnum}\n"
        "//==no tab, no generator\n"
        "//==\t{model}\t{lens} \n"
        "//??\tNobody\t \tN/A\n"
        "//$$\tcam\n"
        "//##Camera\tOwner\n"
        "//$$\t\n"
        "//??\tAgain\n"
        "//$$\tEmpty Space\n"));
    // Column numbers count header cells from zero, with the code itself at 0, and names are stored
    // in lower case. Headers of every hot space feed this one map, which is why `camera` and
    // `owner` are here too.
    EXPECT_EQ(table.columns.value("code"), 0);
    EXPECT_EQ(table.columns.value("name"), 1); // the first header cell to use a name keeps it
    EXPECT_EQ(table.columns.value("initials"), 2);
    EXPECT_EQ(table.columns.value("camera"), 0);
    EXPECT_EQ(table.columns.value("owner"), 1);
    EXPECT_EQ(table.hot.value(""), (HotSpace{{"{serialnum}", "{model}\t{lens}"}, {"name", "initials", "", "name"}, {"Again"}}));
    EXPECT_EQ(table.hot.value("cam"), (HotSpace{{}, {"owner"}, {}}));
    EXPECT_FALSE(table.hot.contains("empty space")); // a start line alone creates nothing
    EXPECT_EQ(table.hot.size(), 2);
}

TEST_F(CodeFiles, AHundredThousandLines)
{
    QByteArray text;
    for (int i = 0; i < 100000; ++i)
        text += "code" + QByteArray::number(i) + "\treplacement " + QByteArray::number(i) + "\n";
    use({write("big.txt", text)});
    EXPECT_EQ(codes.lookup("code99999"), "replacement 99999");
    EXPECT_EQ(codes.expand("=code0= =code50000="), "replacement 0 replacement 50000");
    // Each line has its own replacement text, so the distinct replacements are as many as the
    // lines.
    EXPECT_EQ(codes.allReplacements().size(), 100000);
}

TEST_F(CodeFiles, ColumnsByNumberAndName)
{
    use({write("a.txt", utf8("//##Code\tName\tInitials\nh23\tHotel 23\tH23\nnone\t\n"))});
    // Column 1 is the first replacement and column 0, the code itself, yields nothing. An absent
    // or empty column means the first replacement. `+2` is read as a number, while ` 2` with its
    // blank is taken as a name and not found. The huge negative is the smallest 64-bit integer,
    // where subtracting one to get an index would overflow.
    struct Case { const char *name; std::optional<QString> column; std::optional<QString> expected; };
    const Case cases[] = {
        {"absent", std::nullopt, "Hotel 23"},
        {"empty", QString(), "Hotel 23"},
        {"one", "1", "Hotel 23"},
        {"plus two", "+2", "H23"},
        {"zero", "0", std::nullopt},
        {"minus one", "-1", std::nullopt},
        {"beyond", "3", std::nullopt},
        {"huge negative", "-9223372036854775808", std::nullopt},
        {"name any case", "iNiTiAlS", "H23"},
        {"code column name", "Code", std::nullopt},
        {"blank before digit is a name", " 2", std::nullopt},
        {"unknown name", "city", std::nullopt},
    };
    // The result is an optional so that a code that is not found differs from one whose
    // replacement is empty.
    for (const Case &c : cases)
        EXPECT_EQ(codes.lookup("h23", c.column), c.expected) << c.name;
    EXPECT_EQ(codes.lookup("H23"), std::nullopt); // codes are case-sensitive
    EXPECT_EQ(codes.lookup("none"), QString());   // one empty replacement
}

TEST_F(CodeFiles, TheFileLowestInTheListDecides)
{
    const QString upper = write("upper.txt", utf8("x\tupper\tsecond\ny\tonly upper\n"));
    const QString lower = write("lower.txt", utf8("x\tlower\n"));
    use({upper, lower});
    EXPECT_EQ(codes.lookup("x"), "lower");
    EXPECT_EQ(codes.lookup("x", "2"), std::nullopt); // the winner lacks it; no fall-through
    EXPECT_EQ(codes.lookup("y"), "only upper");

    // A disabled file takes no part, so the code falls back to the file above it.
    codes.setFiles({{upper, true}, {lower, false}});
    EXPECT_EQ(codes.lookup("x"), "upper");
}

TEST_F(CodeFiles, CodesMatchHoweverTheirAccentsWereTyped)
{
    use({write("codes.txt", utf8("caf\xC3\xA9\tCaf\xC3\xA9 Central\n"))});
    // The file holds é as one code point and the lookup uses e followed by a combining accent.
    // They match only if both sides are brought to the same normal form.
    EXPECT_EQ(codes.lookup(QStringLiteral("cafe\u0301")), QStringLiteral("Caf\u00e9 Central"));
}

TEST_F(CodeFiles, AllReplacementsAreDistinctAndNonEmpty)
{
    const QString first = write("first.txt", utf8("a\tSame\t\nb\tSame\tOther\n"));
    const QString second = write("second.txt", utf8("c\tOther\tThird\n"));
    const QString off = write("off.txt", utf8("d\tNever\n"));
    // The enabled files hold Same twice, Other twice, Third once and an empty cell, which leaves
    // three. The order of the result is not part of the check, hence the sort below.
    codes.setFiles({{first, true}, {second, true}, {off, false}});
    QStringList all = codes.allReplacements();
    EXPECT_EQ(all.size(), 3);
    all.sort();
    EXPECT_EQ(all, QStringList({"Other", "Same", "Third"}));
}

TEST_F(CodeFiles, ReloadsOnChangeAndKeepsTheLastTableOfALostFile)
{
    const QString path = write("codes.txt", utf8("a\tone\n"));
    use({path});
    EXPECT_EQ(codes.lookup("a"), "one");
    // The stamp moves on by one second, and the next lookup notices it without a call to reload.
    write("codes.txt", utf8("a\ttwo\n"), 1);
    EXPECT_EQ(codes.lookup("a"), "two");

    // Same time, new text: only a forced reload sees it.
    write("codes.txt", utf8("a\tthree\n"), 1);
    EXPECT_EQ(codes.lookup("a"), "two");
    codes.reload(true);
    EXPECT_EQ(codes.lookup("a"), "three");

    // The file is removed after it has been read, so the table from the last good read goes on
    // answering.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(codes.lookup("a"), "three");
}

TEST_F(CodeFiles, MissingUnreadableAndUndecodableFilesGiveNothing)
{
    const QString good = write("good.txt", utf8("a\tgood\n"));
    // Nine bytes are a two-byte mark and seven more, so the last UTF-16 unit is cut in half and
    // the text can't be decoded. The file is listed last and would win for `a`, so the answer
    // `good` shows that it adds no rows at all.
    const QString oddUtf16 = write("odd.txt", QByteArray("\xFF\xFE" "a\0\t\0b\0\n", 9));
    QDir(folder.path()).mkdir("folder.txt");
    use({good, folder.filePath("missing.txt"), folder.filePath("folder.txt"), oddUtf16});
    EXPECT_EQ(codes.lookup("a"), "good");
    EXPECT_EQ(codes.expand("=a="), "good");
}

TEST_F(CodeFiles, Encodings)
{
    struct Case { const char *name; QByteArray bytes; std::optional<QString> expected; };
    const QString cafe = QStringLiteral("Caf\u00e9");
    // The literals are split after the mark because a hex escape would otherwise swallow the `c`
    // that follows. Byte 8E alone is not valid UTF-8, and in Mac Roman it is é. In the last case
    // the zero bytes stay in the text, so the code read is `c` plus a NUL and a lookup of `c`
    // finds nothing.
    const Case cases[] = {
        {"utf-8", utf8("c\tCaf\xC3\xA9\n"), cafe},
        {"utf-8 with mark", utf8("\xEF\xBB\xBF" "c\tCaf\xC3\xA9\n"), cafe},
        {"utf-16 little-endian", QByteArray("\xFF\xFE" "c\0\t\0C\0a\0f\0\xE9\0", 14), cafe},
        {"utf-16 big-endian", QByteArray("\xFE\xFF\0c\0\t\0C\0a\0f\0\xE9", 14), cafe},
        {"mac roman", utf8("c\tCaf\x8E\n"), cafe},
        {"utf-16 without mark reads as bytes", QByteArray("c\0\t\0x\0", 6), std::nullopt},
    };
    int second = 0;
    for (const Case &c : cases) {
        // Every case gets a file name of its own, so no table from the case before can answer for
        // it.
        use({write(QStringLiteral("enc%1.txt").arg(second), c.bytes, second)});
        ++second;
        EXPECT_EQ(codes.lookup("c"), c.expected) << c.name;
    }
}

TEST_F(CodeFiles, StoredSettings)
{
    EXPECT_TRUE(codes.files().isEmpty());
    EXPECT_EQ(codes.delimiter(), "=");

    const QList<CodeReplacements::FileEntry> entries = {{"/a/b.txt", true}, {"/c.txt", false}};
    codes.setFiles(entries);
    EXPECT_EQ(codes.files(), entries);
    // Compares the stored bytes exactly, so a change to the key names, their order or the spacing
    // of the JSON shows up here.
    EXPECT_EQ(settings.dataValue(CodeReplacements::filesKey),
              QByteArray(R"([{"enabled":true,"path":"/a/b.txt"},{"enabled":false,"path":"/c.txt"}])"));

    // One bad entry voids the whole list: the third text starts with a valid entry, yet the stray
    // 3 after it leaves no files. `enabled` has to be a JSON boolean, so 1 is refused.
    for (const char *bad : {R"([{"path":"/a"}])", R"([{"path":"/a","enabled":1}])", R"([{"path":"/a","enabled":true},3])",
                            R"({"path":"/a","enabled":true})", "not json"}) {
        settings.setValue(CodeReplacements::filesKey, QByteArray(bad));
        EXPECT_TRUE(codes.files().isEmpty()) << bad;
    }
    settings.setValue(CodeReplacements::filesKey, QStringLiteral("[]")); // text, not data
    EXPECT_TRUE(codes.files().isEmpty());

    // Written straight into the settings, past setDelimiter, to show that the getter also falls
    // back to `=` when the stored text is longer than one character.
    settings.setValue(CodeReplacements::delimiterKey, QStringLiteral("=="));
    EXPECT_EQ(codes.delimiter(), "=");
    // An empty delimiter could not mark where a code starts or ends, so the default is stored in
    // its place.
    codes.setDelimiter(QString());
    EXPECT_EQ(settings.stringValue(CodeReplacements::delimiterKey), "=");
    const QString accented = QStringLiteral("e\u0301"); // one character, two code units
    codes.setDelimiter(accented);
    EXPECT_EQ(codes.delimiter(), accented);
    EXPECT_EQ(CodeReplacements::delimiterChoices().size(), 9);
}

TEST_F(CodeFiles, ExpandsDelimitedCodes)
{
    use({write("codes.txt", utf8("//##Code\tName\tInitials\ny\tYvonne\tYV\na#b\tsplit\nt\t=y=\n"))});
    struct Case { const char *name; const char *text; const char *expected; };
    // In `=x=y=` the code x is unknown, so `=x` goes out as plain text and the second `=` is tried
    // again as an opener, which finds y. In `=a#b#1=` the last hash divides code from column,
    // giving the code `a#b` and column 1.
    const Case cases[] = {
        {"known", "Photo by =y=.", "Photo by Yvonne."},
        {"column by name", "=y#initials= and =y#2=", "YV and YV"},
        {"empty column selects the first", "=y#=", "Yvonne"},
        {"unknown stays", "=x= here", "=x= here"},
        {"unclosed stays", "a =y", "a =y"},
        {"empty code stays", "a == b", "a == b"},
        {"a failed code's closer opens the next", "=x=y=", "=xYvonne"},
        {"split at the last hash", "=a#b#1=", "split"},
        {"replacements are not scanned again", "=t=", "=y="},
        {"no delimiter", "plain text", "plain text"},
        {"brackets without a photo stay", "[name] =y=", "[name] Yvonne"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes.expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.name;

    // With the backslash as delimiter, `=` is ordinary text and `=y=` passes through unchanged.
    codes.setDelimiter(QStringLiteral("\\"));
    EXPECT_EQ(codes.expand("\\y\\ =y="), "Yvonne =y=");
}

TEST_F(CodeFiles, DelimitersMatchWholeCharactersOnly)
{
    use({write("codes.txt", utf8("y\tYvonne\n"))});
    // An equals sign with a combining accent is one character on screen but two code units.
    // Matching by code unit would open a code inside it; here the first plain `=` is the opener.
    const QString accentedEquals = QStringLiteral("=\u0301");
    EXPECT_EQ(codes.expand(accentedEquals + "y=y="), accentedEquals + "yYvonne");
}

TEST_F(CodeFiles, NoEnabledFileTouchesNothing)
{
    const QString path = write("codes.txt", utf8("y\tYvonne\n"));
    codes.setFiles({{path, false}});
    EXPECT_EQ(codes.expand("=y= [x]"), "=y= [x]");
    codes.setFiles({});
    EXPECT_EQ(codes.expand("=y="), "=y=");
}

namespace {

// Builds a photo with a chosen serial number and a fixed model. The caption is left unset, so
// `{caption}` comes out blank in the tests below.
Variables::Context cameraContext(const QString &serial)
{
    PhotoInfo info;
    info.serial = serial;
    info.model = QStringLiteral("Z 9");
    return Variables::Context(QStringLiteral("/shoot/DSC_0001.NEF"), info);
}

} // namespace

TEST_F(CodeFiles, HotCodesLookUpThePhotosOwnValues)
{
    // The serial number is tried as a code first, then the model. If neither has a row, the
    // default is split at the bars and the first part that is not blank after expansion is used:
    // for the stranger the caption and the two spaces are blank, which leaves `Unknown X100`.
    const QString cameras = write("cameras.txt", utf8(
        "//##Serial\tOwner\tInitials\n"
        "//==\t{serialnum}\n"
        "//==\t{model}\n"
        "//??\t{caption}|  |Unknown {model}\t\n"
        "3001234\tAnn Lee\tAL\n"
        "Z 9\tStudio camera\n"
        "//$$\tlens\n"
        "//##Lens\tMaker\n"
        "//==\t{lens}\n"));
    const QString people = write("people.txt", utf8("AL\tAnn Lee, staff photographer =co=\nco\tKorvelo Press\n"));
    use({cameras, people});
    const Variables::Context ann = cameraContext("3001234");
    const Variables::Context studio = cameraContext("999");
    Variables::Context stranger = cameraContext("1");
    stranger.info.model = QStringLiteral("X100");

    struct Case { const char *name; const Variables::Context &context; const char *text; const char *expected; };
    // Brackets are filled first, then variables inside delimiters, then the code is looked up.
    // `=[initials]=` becomes `=AL=` and then the text from the people file, whose own `=co=` is
    // not expanded. The studio row has no second replacement, so its initials are empty although a
    // row was found.
    const Case cases[] = {
        {"first generator finds a row", ann, "[owner] ([INITIALS])", "Ann Lee (AL)"},
        {"second generator finds a row", studio, "[owner]/[initials]", "Studio camera/"},
        {"defaults when no generator finds one", stranger, "[owner]", "Unknown X100"},
        {"a default-less name is empty", stranger, "<[initials]>", "<>"},
        {"unknown name stays", ann, "[nobody] [lens.owner]", "[nobody] [lens.owner]"},
        {"defined in another space, nothing found", ann, "<[Lens.Maker]>", "<>"},
        {"hot value then delimited codes", ann, "=[initials]=", "Ann Lee, staff photographer =co="},
        {"variables choose the code", ann, "={model}=", "Studio camera"},
        {"unclosed bracket", ann, "[owner", "[owner"},
        {"bracket inside a name", ann, "[[owner]", "[[owner]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes.expand(QString::fromUtf8(c.text), &c.context), QString::fromUtf8(c.expected)) << c.name;

    // Without a photo neither brackets nor variables inside codes are touched.
    EXPECT_EQ(codes.expand("[owner] ={model}="), "[owner] ={model}=");
}

TEST_F(CodeFiles, HotCodesAcrossFilesFollowTheListOrder)
{
    const QString upper = write("upper.txt", utf8("//##Code\tOwner\n//==\t{serialnum}\n1\tUpper owner\n"));
    const QString lower = write("lower.txt", utf8("1\tLower owner\n"));
    use({upper, lower});
    // The rows of every enabled file are searched, the lowest file first.
    const Variables::Context context = cameraContext("1");
    // The header and the generator come from the upper file while the row comes from the lower
    // one, so definitions and rows need not share a file.
    EXPECT_EQ(codes.expand("[owner]", &context), "Lower owner");
}

TEST(CodeReplacementsFallback, FirstNonBlankAlternativeElseTheLast)
{
    const Variables::Context context = cameraContext("1");
    EXPECT_EQ(CodeReplacements::fallback("{caption} \t|{model}", context), "Z 9");
    // Both parts are blank, so the last one is returned as it stands, with its space.
    EXPECT_EQ(CodeReplacements::fallback("{caption}| ", context), " ");
    EXPECT_EQ(CodeReplacements::fallback("", context), "");
}
