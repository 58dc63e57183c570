/*
 * Stores settings, reads them back and checks what survives in memory and in the JSON file. Most
 * tests write through one store and open a second on the same path, so the second can know only
 * what reached the disk. Others put damaged or hand-written bytes at the path first, or kill a
 * writing process, and then look at what loads. A store built without a path stays in memory and
 * serves the tests of typed reading, refusal and change signals.
 */
#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/DefaultsCoding.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include "tests/Platform/helpers/DefaultsGeneration.h"
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

// Lists the copies that loading a damaged file leaves beside it. An empty list therefore shows
// that no load in that folder found damage.
QStringList damagedCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("Defaults.json.damaged-*")}, QDir::Files);
}

struct NamedValue
{
    const char *name;
    QVariant value;
    // The type after storing, which can differ from the type put in: an int or unsigned comes back
    // as LongLong, a float as Double and a QStringList as QVariantList.
    QMetaType::Type storedType;
};

// Mixes nesting with keys that start with a dollar sign. The file marks a date as an object with
// the key $date, so a user's own key of that name has to be told apart from the tag on reading.
QVariantMap nestedDictionary()
{
    return {
        {"list", QVariantList{qint64(1), 2.5, QStringLiteral("three"), QByteArray("\x00\x01", 2)}},
        {"inner", QVariantMap{{"flag", false}, {"when", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC)}}},
        {"$date", QStringLiteral("a key that looks like a tag")},
        {"$$x", qint64(2)},
    };
}

const std::vector<NamedValue> &typedValues()
{
    // Built once and handed out by reference, so the tests that loop over it several times see the
    // same rows.
    static const std::vector<NamedValue> values = {
        {"true", true, QMetaType::Bool},
        {"false", false, QMetaType::Bool},
        {"int", 42, QMetaType::LongLong},
        {"int64Max", std::numeric_limits<qint64>::max(), QMetaType::LongLong},
        {"int64Min", std::numeric_limits<qint64>::min(), QMetaType::LongLong},
        {"unsigned", 7u, QMetaType::LongLong},
        {"integralDouble", 3.0, QMetaType::Double},
        {"fraction", 0.1, QMetaType::Double},
        {"infinity", std::numeric_limits<double>::infinity(), QMetaType::Double},
        {"float", 1.5f, QMetaType::Double},
        {"string", QStringLiteral("Zoë's \"wedding\"\n日本"), QMetaType::QString},
        {"emptyString", QString(""), QMetaType::QString},
        {"stringLikeATag", QStringLiteral("{\"$date\": \"x\"}"), QMetaType::QString},
        {"data", QByteArray("\x00\xff\x10 binary", 10), QMetaType::QByteArray},
        {"emptyData", QByteArray(""), QMetaType::QByteArray},
        {"dateUTC", QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC), QMetaType::QDateTime},
        {"dateWithOffset", QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200), QMetaType::QDateTime},
        {"stringList", QStringList{"a", "b"}, QMetaType::QVariantList},
        {"emptyList", QVariantList{}, QMetaType::QVariantList},
        {"dictionary", nestedDictionary(), QMetaType::QVariantMap},
        {"tagLookalikeDictionary", QVariantMap{{"$double", QStringLiteral("not a number")}}, QMetaType::QVariantMap},
        {"listOfDictionaries", QVariantList{QVariantMap{{"a", qint64(1)}}, QVariantMap{}}, QMetaType::QVariantList},
    };
    return values;
}

} // namespace

TEST(Defaults, ValuesKeepTheirTypeAcrossSaveAndReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    QVariantMap inMemory;
    {
        // The inner scope ends this store before the file is opened again, so the two never share
        // the path at one time.
        Defaults defaults(path);
        for (const NamedValue &entry : typedValues())
            defaults.setValue(entry.name, entry.value);
        // Keeps what the first store answers before saving, to compare with what the file gives
        // back.
        for (const NamedValue &entry : typedValues())
            inMemory.insert(entry.name, defaults.value(entry.name));
        defaults.sync();
    }
    Defaults reloaded(path);
    for (const NamedValue &entry : typedValues()) {
        SCOPED_TRACE(entry.name);
        const QVariant value = reloaded.value(entry.name);
        // Checked apart from the value because QVariant compares numbers across types: an integer
        // 3 equals a double 3.0 there.
        EXPECT_EQ(value.typeId(), entry.storedType);
        EXPECT_TRUE(DefaultsCoding::identical(value, inMemory.value(entry.name)))
            << value.toString().toStdString();
        // The original is brought to its stored form first, so 42 is compared as a LongLong.
        // Calling value() would throw if a row held something that can't be stored.
        EXPECT_EQ(value, DefaultsCoding::canonical(entry.value).value());
    }
    // 12:00 at an offset of 7200 seconds is 10:00 UTC, so the instant must survive whatever form
    // the offset takes in the file.
    EXPECT_EQ(reloaded.dateValue("dateWithOffset")->toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_TRUE(damagedCopies(dir.path()).isEmpty());
}

// A run that changed settings puts the whole store back: values it changed, keys it added
// and keys it removed, each with its type, in memory and in the file; only real changes
// are announced.
TEST(Defaults, RestoringASnapshotPutsBackEveryValueWithItsType)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    Defaults defaults(path);
    for (const NamedValue &entry : typedValues())
        defaults.setValue(entry.name, entry.value);
    const QVariantMap kept = defaults.snapshot();

    defaults.setValue("dateUTC", QStringLiteral("no longer a date"));
    defaults.setValue("dictionary", QVariantMap{{"inner", qint64(1)}});
    defaults.remove("data");
    defaults.setValue("addedByTheRun", true);
    QStringList announced;
    // Connected after the edits above, so the list holds only what restore itself announces.
    QObject::connect(&defaults, &Defaults::changed, [&announced](const QString &key) { announced.append(key); });
    defaults.restore(kept);
    defaults.sync();

    announced.sort();
    // Two keys were altered, one removed and one added, which makes four signals. The untouched
    // keys stay silent, and sorting keeps the test independent of the order of the signals.
    EXPECT_EQ(announced, QStringList({"addedByTheRun", "data", "dateUTC", "dictionary"}));
    Defaults reloaded(path);
    for (const Defaults *store : {&defaults, &reloaded}) {
        EXPECT_FALSE(store->contains("addedByTheRun"));
        for (const NamedValue &entry : typedValues()) {
            SCOPED_TRACE(entry.name);
            EXPECT_EQ(store->value(entry.name).typeId(), entry.storedType);
            EXPECT_TRUE(DefaultsCoding::identical(store->value(entry.name), kept.value(entry.name)));
        }
    }
}

TEST(Defaults, NotANumberSurvives)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    {
        Defaults defaults(path);
        // Kept out of the table of typed values because NaN is not equal to itself and would fail
        // the comparison there. Without a sync call, the value has to be on disk by the time the
        // store's destructor returns.
        defaults.setValue("nan", std::numeric_limits<double>::quiet_NaN());
    }
    EXPECT_TRUE(std::isnan(Defaults(path).doubleValue("nan").value()));
}

TEST(Defaults, TypedReadersAnswerOnlyForTheirType)
{
    Defaults defaults;
    defaults.setValue("bool", true);
    defaults.setValue("int", 5);
    defaults.setValue("double", 2.5);
    defaults.setValue("string", QStringLiteral("yes"));
    defaults.setValue("mixedList", QVariantList{QStringLiteral("a"), 1});
    defaults.setValue("strings", QStringList{"a", "b"});

    EXPECT_EQ(defaults.boolValue("bool"), true);
    EXPECT_EQ(defaults.boolValue("int"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("string"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("missing"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("int"), 5);
    EXPECT_EQ(defaults.integerValue("double"), std::nullopt);
    EXPECT_EQ(defaults.integerValue("bool"), std::nullopt);
    EXPECT_EQ(defaults.doubleValue("double"), 2.5);
    // The one conversion among these readers: an integer widens to a double, 5 to 5.0. The other
    // way is refused above, where 2.5 gives no integer.
    EXPECT_EQ(defaults.doubleValue("int"), 5.0);
    EXPECT_EQ(defaults.stringValue("string"), QStringLiteral("yes"));
    EXPECT_EQ(defaults.stringValue("int"), std::nullopt);
    EXPECT_EQ(defaults.dataValue("string"), std::nullopt);
    EXPECT_EQ(defaults.dateValue("string"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryValue("mixedList"), std::nullopt);
    EXPECT_EQ(defaults.arrayValue("mixedList")->size(), 2);
    // One element that is not a string makes this reader refuse the whole list.
    EXPECT_EQ(defaults.stringListValue("mixedList"), std::nullopt);
    EXPECT_EQ(defaults.stringListValue("strings"), (QStringList{"a", "b"}));
    // The lenient counterpart keeps the strings and drops the rest. For a value that is no list it
    // gives an empty list and not nullopt.
    EXPECT_EQ(defaults.stringsIn("mixedList"), QStringList{"a"});
    EXPECT_EQ(defaults.stringsIn("string"), QStringList());
}

TEST(Defaults, RegisteredDefaultsFillInButAreNeverStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    {
        Defaults defaults(path);
        defaults.registerDefaults({{"thumbOfferOn", true}, {"cacheKeepDays", 30}});
        defaults.setValue("cacheKeepDays", 7);
        EXPECT_EQ(defaults.boolValue("thumbOfferOn"), true);
        // Asks only about stored values, so a registered default can be read through boolValue and
        // still not be contained.
        EXPECT_FALSE(defaults.contains("thumbOfferOn"));
        EXPECT_EQ(defaults.integerValue("cacheKeepDays"), 7);
        // Removing the stored 7 uncovers the registered 30 again.
        defaults.remove("cacheKeepDays");
        EXPECT_EQ(defaults.integerValue("cacheKeepDays"), 30);
        // Gives the file one real entry, so the checks after reloading are made against a store
        // that did load something.
        defaults.setValue("other", 1);
    }
    Defaults reloaded(path);
    EXPECT_FALSE(reloaded.value("thumbOfferOn").isValid());
    EXPECT_FALSE(reloaded.contains("cacheKeepDays"));
    EXPECT_TRUE(reloaded.contains("other"));
}

TEST(Defaults, ChangedIsEmittedOncePerRealChangeOutsideTheLock)
{
    Defaults defaults;
    QStringList seen;
    QObject::connect(&defaults, &Defaults::changed, [&](const QString &key) {
        seen << key + QLatin1Char('=') + defaults.value(key).toString(); // must not deadlock
    });
    defaults.setValue("a", 5);
    defaults.setValue("a", 5);
    // An int and a qint64 of 5 have the same stored form, so neither this call nor the one before
    // it counts as a change.
    defaults.setValue("a", qint64(5));
    defaults.setValue("a", 5.0); // same number, another type: a change
    defaults.remove("a");
    defaults.remove("a");
    // Setting an invalid value on a key that was never stored changes nothing and sends no signal.
    defaults.setValue("b", QVariant());
    defaults.setValue("c", QVariantMap{{"x", QStringList{"1"}}});
    // A QStringList is stored as a plain list, even inside a map, so this equals the value already
    // there.
    defaults.setValue("c", QVariantMap{{"x", QVariantList{QStringLiteral("1")}}});
    // The signals come from the first 5, from 5.0, from the first removal, where the value read
    // back is empty, and from the first map, which has no text form.
    EXPECT_EQ(seen, (QStringList{"a=5", "a=5", "a=", "c="}));
}

TEST(Defaults, RefusesValuesTheFileCannotHold)
{
    Defaults defaults;
    int changes = 0;
    QObject::connect(&defaults, &Defaults::changed, [&] { ++changes; });
    defaults.setValue("point", QPoint(1, 2));
    // The largest quint64 is about twice what a qint64 holds, so it can't be stored as an integer
    // without changing its value.
    defaults.setValue("huge", std::numeric_limits<quint64>::max());
    // A list is taken whole or not at all: the 1 is not kept when the point beside it is refused.
    defaults.setValue("listWithPoint", QVariantList{1, QPoint(1, 2)});
    EXPECT_FALSE(defaults.contains("point"));
    EXPECT_FALSE(defaults.contains("huge"));
    EXPECT_FALSE(defaults.contains("listWithPoint"));
    EXPECT_EQ(changes, 0);
}

TEST(Defaults, ChangesReachTheFileWithoutAnExplicitSync)
{
    QTemporaryDir dir;
    // The folder "nested" does not exist yet, so the store has to create it before it can write.
    const QString path = dir.filePath("nested/Defaults.json");
    Defaults defaults(path);
    defaults.setValue("lastFolder", QStringLiteral("/media/card"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls because the write happens in the background at a time the test can't know. The
    // deadline turns a write that never comes into a failed check below and not a hang.
    while (!contents(path).contains("/media/card") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Defaults(path).stringValue("lastFolder"), QStringLiteral("/media/card"));
}

// A snapshot read on another thread and let go is the caller's own: a change made after it,
// told only by a flag that orders nothing, leaves alone what the snapshot's thread read, and
// reaches the file. (ThreadSanitizer tells a change that edits in place what it read.)
TEST(Defaults, ChangesAfterASnapshotWasReadElsewhereLeaveItsReadsAlone)
{
    const struct
    {
        const char *name;
        std::function<void(Defaults &)> change;
        QVariantMap stored;
    } changes[] = {
        {"removed", [](Defaults &defaults) { defaults.remove("only"); }, {}},
        {"replaced", [](Defaults &defaults) { defaults.setValue("only", 2); }, {{"only", qint64(2)}}},
        {"another added", [](Defaults &defaults) { defaults.setValue("other", true); },
         {{"only", qint64(1)}, {"other", true}}},
        {"restored to nothing", [](Defaults &defaults) { defaults.restore({}); }, {}},
    };
    for (const auto &row : changes) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Defaults.json");
        Defaults defaults(path);
        defaults.setValue("only", 1);
        std::atomic<bool> letGo = false;
        qint64 readThere = 0;
        std::thread reader([&] {
            QVariantMap snapshot = defaults.snapshot();
            for (auto value = snapshot.cbegin(); value != snapshot.cend(); ++value)
                readThere += value->toLongLong();
            // Dropped before the flag is set, so the store may be the sole owner of the map's data
            // again. That is when an implicitly shared Qt container would be edited in place.
            snapshot = {};
            letGo.store(true, std::memory_order_relaxed);
        });
        while (!letGo.load(std::memory_order_relaxed))
            std::this_thread::yield();
        row.change(defaults);
        // Joined only after the change, since joining earlier would order the two threads and hide
        // the very race this test looks for.
        reader.join();
        defaults.sync();
        EXPECT_EQ(readThere, 1);
        EXPECT_EQ(Defaults(path).snapshot(), row.stored);
    }
}

// A value kept aside before it is replaced stays in the file under a dated key of its own,
// however many are kept in one second.
TEST(Defaults, KeepAsideCopiesTheValueUnderAFreeDatedKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    Defaults defaults(path);
    // With no value to copy, the empty key tells the caller that nothing was kept.
    EXPECT_EQ(defaults.keepAside("shapes"), QString()) << "nothing stored";

    const QVariantList first{QVariantList{qint64(5), qint64(7)}, QStringLiteral("16x9")};
    defaults.setValue("shapes", first);
    const QString firstAside = defaults.keepAside("shapes");
    defaults.setValue("shapes", QStringLiteral("3:2"));
    const QString secondAside = defaults.keepAside("shapes");
    defaults.sync();

    // A date and time in UTC such as 20240501T100000Z, then a dash and a number where the plain
    // key is already taken. Both calls here usually fall in the same second, so the second key
    // needs that ending.
    const QRegularExpression dated(QStringLiteral("^shapes\\.damaged-\\d{8}T\\d{6}Z(-\\d+)?$"));
    EXPECT_TRUE(dated.match(firstAside).hasMatch()) << qPrintable(firstAside);
    EXPECT_TRUE(dated.match(secondAside).hasMatch()) << qPrintable(secondAside);
    EXPECT_NE(firstAside, secondAside);
    const Defaults reloaded(path);
    EXPECT_EQ(reloaded.value(firstAside), first);
    EXPECT_EQ(reloaded.value(secondAside), QStringLiteral("3:2"));
    EXPECT_EQ(reloaded.value("shapes"), QStringLiteral("3:2")) << "the value itself stays";
}

TEST(Defaults, InMemoryStoreWritesNothing)
{
    Defaults defaults;
    defaults.setValue("key", 1);
    defaults.sync();
    EXPECT_TRUE(defaults.filePath().isEmpty());
    EXPECT_EQ(defaults.integerValue("key"), 1);
}

TEST(Defaults, StandardStoreLivesInTheUsersConfigFolder)
{
    Defaults::standard().setValue("standardKey", true);
    Defaults::standard().sync();
    // The expected path is built from the environment, so the variable must be set for the test
    // run.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Korvelo/Defaults.json";
    EXPECT_EQ(Defaults::standard().filePath(), expected);
    EXPECT_EQ(Defaults(expected).boolValue("standardKey"), true);
    // The standard store is shared by the whole process, so the key is taken out again for later
    // tests.
    Defaults::standard().remove("standardKey");
}

TEST(Defaults, ConcurrentWritersLoseNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    {
        Defaults defaults(path);
        std::vector<std::thread> writers;
        for (int thread = 0; thread < 8; ++thread) {
            // The thread number is captured by value because the loop goes on changing it while
            // the writers run.
            writers.emplace_back([&defaults, thread] {
                for (int i = 0; i < 200; ++i) {
                    // Each thread has its own 200 keys, 1600 in all, so no write may replace
                    // another and a missing key can only be a lost update.
                    const QString key = QStringLiteral("t%1.k%2").arg(thread).arg(i);
                    defaults.setValue(key, i);
                    defaults.value(key);
                }
            });
        }
        for (std::thread &writer : writers)
            writer.join();
    }
    Defaults reloaded(path);
    for (int thread = 0; thread < 8; ++thread)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(reloaded.integerValue(QStringLiteral("t%1.k%2").arg(thread).arg(i)), i);
}

namespace {

QByteArray goodFile()
{
    // The four entries stand in alphabetical order. The damage cases search for exact pieces of
    // this text, blanks included, so a change in layout here can leave a case undamaged.
    return "{\n"
           "    \"first\": true,\n"
           "    \"middle\": {\n"
           "        \"$date\": \"2024-05-01T10:00:00.000Z\"\n"
           "    },\n"
           "    \"nested\": [\n"
           "        1,\n"
           "        {\n"
           "            \"deep\": \"x\"\n"
           "        }\n"
           "    ],\n"
           "    \"zlast\": \"kept\"\n"
           "}\n";
}

struct Damage
{
    const char *name;
    QByteArray bytes;
    // The surviving keys, in the order in which the test asks for them.
    QStringList kept;
};

} // namespace

TEST(Defaults, DamagedFileKeepsWhatDecodesAndACopyOfTheBytes)
{
    QByteArray garbageInMiddle = goodFile();
    // The noise sits between a key and its colon, so that entry can't be read while those after it
    // still can.
    garbageInMiddle.replace("    \"middle\"", "    \"middle\" \x01\x02 garbage ");
    QByteArray badTag = goodFile();
    // The JSON stays valid here and only the date fails to decode, so damage must also be noticed
    // above the level of syntax.
    badTag.replace("2024-05-01T10:00:00.000Z", "not a date");
    // In the truncated case the cut falls inside "nested", which is lost whole and not kept in
    // part, and "zlast" lies beyond the cut. The last three cases hold no entry at all, yet still
    // count as damaged.
    const std::vector<Damage> cases = {
        {"truncated", goodFile().left(goodFile().indexOf("\"deep\"")), {"first", "middle"}},
        {"garbageInMiddle", garbageInMiddle, {"first", "nested", "zlast"}},
        {"badTagInValidJson", badTag, {"first", "nested", "zlast"}},
        {"notAnObject", "[1, 2, 3]", {}},
        {"empty", "", {}},
        {"binaryNoise", QByteArray("\xff\xfe\x00\x01", 4), {}},
    };
    for (const Damage &damage : cases) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Defaults.json");
        put(path, damage.bytes);
        {
            Defaults defaults(path);
            QStringList kept;
            for (const char *key : {"first", "middle", "nested", "zlast"})
                if (defaults.contains(key))
                    kept << key;
            EXPECT_EQ(kept, damage.kept);
        }
        const QStringList copies = damagedCopies(dir.path());
        // Stops the test here if there is no copy, because first() below needs an element.
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(contents(dir.filePath(copies.first())), damage.bytes);

        // The kept entries were written back, so the next start finds a sound file.
        Defaults reloaded(path);
        EXPECT_EQ(reloaded.contains("first"), damage.kept.contains("first"));
        // Still one copy, so the second load found nothing wrong with the rewritten file.
        EXPECT_EQ(damagedCopies(dir.path()).size(), 1);
    }
}

TEST(Defaults, SoundFileWithHandWrittenNumbersLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    // The layout is compact and the date has no milliseconds, so the reader must accept more forms
    // than the indented one with milliseconds.
    put(path, R"({"days": 30, "ratio": 1.5, "when": {"$date": "2024-05-01T10:00:00Z"}})");
    Defaults defaults(path);
    EXPECT_EQ(defaults.integerValue("days"), 30);
    EXPECT_EQ(defaults.doubleValue("ratio"), 1.5);
    EXPECT_TRUE(defaults.dateValue("when").has_value());
    EXPECT_TRUE(damagedCopies(dir.path()).isEmpty());
}

// A writer killed at a random moment leaves the file whole: either an earlier or a later
// generation, never a mix, and never damaged.
TEST(Defaults, WriterKilledMidWriteLeavesAWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaults.json");
    // A fixed seed repeats the same sequence of delays in each run, though the moment the kill
    // lands still depends on the machine.
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(QStringLiteral(DEFAULTS_WRITER_RUNNER), {path});
        ASSERT_TRUE(writer.waitForStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // Only the first round really waits here. Later rounds find the file of the round before,
        // so their kill may come even before the new writer has written.
        while (!QFileInfo::exists(path) && writer.state() == QProcess::Running
               && std::chrono::steady_clock::now() < deadline)
            writer.waitForFinished(1);
        ASSERT_TRUE(QFileInfo::exists(path)) << "the writer wrote nothing before it ended or the wait did";
        // Sleeps from 0 to 29,999 microseconds, to spread the kills over different stages of
        // writing.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        // Sends SIGKILL on Unix, which the writer can't catch, so no cleanup of its own can finish
        // a write.
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(60'000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended before it was killed";

        const DefaultsCoding::Decoded decoded = DefaultsCoding::decode(contents(path));
        ASSERT_FALSE(decoded.damaged);
        const QVariantMap state = decoded.values.value("state").toMap();
        const qint64 generation = state.value("generation").toLongLong();
        ASSERT_GE(generation, 1);
        // The payload is computed from the generation number, so a number from one write beside
        // the payload of another would show up here.
        EXPECT_EQ(state.value("payload").toString(), DefaultsGeneration::payloadFor(generation));
    }
    EXPECT_TRUE(damagedCopies(dir.path()).isEmpty());
}
