/*
 * Checks that print settings survive being saved as a JSON record and read back, and that bad
 * records are handled predictably. A well-formed sample record is altered one field at a time,
 * then either decoded directly or placed in a Defaults store and read through saved(). A record
 * with a missing or wrongly typed field is dropped whole, while numbers outside the sheet's range
 * are brought into it.
 */
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/JsonRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Columns, rows and footer differ from the defaults checked below, so a read that fell back to the
// defaults could not pass for this record.
const QJsonObject stored{{"proofs", true},          {"columns", 3},      {"rows", 7},
                         {"caption", "{headline}"}, {"header", "Proofs"}, {"footer", "p. {page}"},
                         {"applyCrop", false}};

using JsonRecords::compact;
using JsonRecords::with;

TEST(PrintSettingsTest, ARecordSavedIsTheRecordReadBack)
{
    Defaults settings;
    PrintSettings print = *PrintSettings::decode(compact(stored));
    print.caption = "{filename} {iso}";
    print.save(settings);
    EXPECT_EQ(PrintSettings::saved(settings), print);
    // Compared as JSON objects, so key order and spacing do not matter but a missing, extra or
    // changed field does.
    EXPECT_EQ(QJsonDocument::fromJson(*settings.dataValue("printSettings")).object(),
              with(stored, "caption", "{filename} {iso}"));
}

TEST(PrintSettingsTest, NothingStoredReadsAsTheDefaults)
{
    const Defaults settings;
    const PrintSettings print = PrintSettings::saved(settings);
    EXPECT_EQ(print, PrintSettings());
    EXPECT_EQ(print.columns, 4);
    EXPECT_EQ(print.rows, 5);
    EXPECT_EQ(print.footer, "Page {page}");
}

TEST(PrintSettingsTest, ARecordMissingAFieldOrWithAWrongTypeReadsAsAllDefaults)
{
    const QList<QByteArray> unreadable = {
        compact(with(stored, "footer", QJsonValue::Undefined)), compact(with(stored, "proofs", "yes")),
        compact(with(stored, "columns", "4")), compact(with(stored, "caption", 3)), "{\"proofs\": tr", "[1, 2]", ""};
    for (const QByteArray &data : unreadable) {
        Defaults settings;
        settings.setValue("printSettings", data);
        // One bad field discards the good ones too: columns stored as 3 must not survive next to a
        // missing footer.
        EXPECT_EQ(PrintSettings::saved(settings), PrintSettings()) << data.constData();
    }
}

TEST(PrintSettingsTest, ColumnsAndRowsAreReadWithinTheSheetsRanges)
{
    struct Case
    {
        double columns, rows;
        int readColumns, readRows;
    };
    // Columns are held to 1 to 10 and rows to 1 to 12, and a fraction is cut off, so 2.5 gives 2.
    // The 1e12 does not fit an int, so it has to be limited before it is converted.
    for (const Case &c : {Case{0, 5, 1, 5}, Case{-3, 0, 1, 1}, Case{11, 13, 10, 12}, Case{2.5, 1e12, 2, 12}}) {
        const PrintSettings print = *PrintSettings::decode(compact(with(with(stored, "columns", c.columns), "rows", c.rows)));
        EXPECT_EQ(print.columns, c.readColumns) << c.columns;
        EXPECT_EQ(print.rows, c.readRows) << c.rows;
    }
}

} // namespace
