/*
 * Exercises a store that keeps the faces and text found in a project's photographs as JSON, one
 * record to a line. The tests build records with small helpers, append them through a store on a
 * temporary folder, then check both what load() returns and the raw lines on disk. A path may
 * stand on several lines: load() takes the last, and compact() rewrites the file with one line for
 * each named path it holds. Later tests let two stores work on one file at once, and make appends
 * fail while a Qt message handler collects the warnings.
 */
#include "KorveloCore/Analysis/FaceStore.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <optional>
#include <thread>

namespace {

// Steps of 1/64 are a power of two, so the values can be compared with == after a round trip.
// ramp(128, -1) runs from -1 to 0.984375.
QList<float> ramp(int count, float start)
{
    QList<float> values;
    for (int index = 0; index < count; ++index)
        values << start + float(index) / 64.0F;
    return values;
}

StoredFace face(std::optional<QList<float>> embedding = std::nullopt)
{
    FaceDetector::Face detected;
    detected.box = QRectF(0.25, 0.125, 0.5, 0.375);
    for (int point = 0; point < 5; ++point)
        detected.points << QPointF(0.3 + point * 0.1, 0.4);
    detected.score = 0.9F;
    detected.lum = 120;
    detected.contrast = 30;
    detected.sharpness = 8;
    return StoredFace(detected, embedding);
}

PhotoFaces record(const QString &path, QList<StoredFace> faces = {face()})
{
    // The closing nullopt means the text has not been read, which the store keeps apart from an
    // empty list, read and found blank.
    return PhotoFaces{path, 1234, 1700000000.5, 2048, 1365, std::move(faces), std::nullopt};
}

// The store's initialiser calls project.path(), so project must stay declared before it: members
// are built in declaration order. Each test gets a fresh folder, and with it a store that starts
// without a file.
class FaceStoreTest : public testing::Test
{
protected:
    QString file() const { return store.filePath(); }
    QTemporaryDir project;
    FaceStore store{project.path()};
};

} // namespace

TEST_F(FaceStoreTest, RecordsReadBackAsWritten)
{
    PhotoFaces read = record(QStringLiteral("Day 1/IMG_0001.CR3"), {face(ramp(128, -1)), face()});
    read.text = QList<StoredText>{StoredText(QStringLiteral(" Exit "), 0.934F, {0.1F, 0.2F, 0.3F, 0.04F})};
    PhotoFaces unread = record(QStringLiteral("odd sizes.jpg"), {});
    unread.size = -1;
    // Just below 2^53 (about 9.007e15), so still a whole number that a double holds exactly; it
    // must survive being written as decimal text.
    unread.modified = 9.0e15;
    PhotoFaces readEmpty = record(QStringLiteral("blank.jpg"), {});
    readEmpty.text = QList<StoredText>{};
    store.append({read, unread, readEmpty});

    const QHash<QString, PhotoFaces> loaded = store.load();
    EXPECT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded.value(read.path), read);
    EXPECT_EQ(loaded.value(unread.path), unread);
    EXPECT_EQ(loaded.value(readEmpty.path), readEmpty);

    const QList<QByteArray> lines = TestFiles::contents(file()).split('\n');
    // Three records each end in a newline, so splitting gives three lines and an empty fourth
    // piece. The lines stand in the order of the append.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_EQ(lines[0].count("\"e\":"), 1) << "only the face with an embedding carries one";
    EXPECT_FALSE(lines[1].contains("\"text\"")) << "unread text has no key";
    EXPECT_TRUE(lines[2].contains("\"text\":[]")) << "text read and found empty";
}

TEST_F(FaceStoreTest, EmbeddingsKeepHalfPrecisionAndRejectOtherLengths)
{
    const QList<float> values = ramp(128, -1);
    const StoredFace stored = face(values);
    ASSERT_TRUE(stored.e);
    // 128 half floats take 256 bytes, and Base64 writes 4 characters for each started group of 3
    // bytes: 86 groups make 344 characters.
    EXPECT_EQ(stored.e->size(), 344);
    const auto decoded = stored.embedding();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, values) << "steps of 1/64 are exact in half precision";

    // The length of the text alone can't settle validity. 258 bytes also encode to 344 characters,
    // and so does the row of asterisks, which are outside the Base64 alphabet. The line break is
    // the subtle one: Qt's default decoding skips foreign characters and would still arrive at 256
    // bytes.
    const struct
    {
        const char *what;
        QString text;
    } rows[] = {
        {"254 bytes", QString::fromLatin1(QByteArray(254, '\1').toBase64())},
        {"258 bytes", QString::fromLatin1(QByteArray(258, '\1').toBase64())},
        {"not Base64", QString(344, QLatin1Char('*'))},
        {"line break inside", stored.e->left(100) + QLatin1Char('\n') + stored.e->mid(100)},
    };
    for (const auto &row : rows) {
        StoredFace odd = stored;
        odd.e = row.text;
        EXPECT_FALSE(odd.embedding()) << row.what;
    }
    EXPECT_FALSE(face().embedding());
}

TEST_F(FaceStoreTest, LoadingSkipsWhatDoesNotDecodeAndTheLastLineWins)
{
    // Both lines name the same photo, since JSON reads \/ as a plain slash. The later one also
    // shuffles the keys and adds an unknown "x", neither of which may stop it from replacing the
    // first.
    const QByteArray good = R"({"path":"Day 1\/A.jpg","size":1,"modified":2,"width":3,"height":4,"faces":[)"
                            R"({"b":[0.1,0.2,0.3,0.4],"p":[],"s":0.9,"l":100,"c":20,"k":7}]})";
    const QByteArray later = R"({"height":4,"width":3,"modified":2,"size":1,"path":"Day 1/A.jpg","faces":[],"x":1})";
    const QByteArray megabyte = R"({"path":"long.jpg","size":1,"modified":2,"width":3,"height":4,"faces":[],)"
                                R"("text":[{"t":")"
                                + QByteArray(1 << 20, 'w') + R"(","c":0.5,"b":[0,0,1,1]}]})";
    // Five lines must be dropped without harming their neighbours: text that isn't JSON, a bare
    // NaN, a record without faces, a fractional size and a line that breaks off. The huge numbers
    // and the megabyte of text are valid and must load.
    const QByteArray lines[] = {
        good,
        "foreign text",
        R"({"path":"nan.jpg","size":1,"modified":NaN,"width":3,"height":4,"faces":[]})",
        R"({"path":"missing faces.jpg","size":1,"modified":2,"width":3,"height":4})",
        R"({"path":"fraction.jpg","size":1.5,"modified":2,"width":3,"height":4,"faces":[]})",
        R"({"path":"huge.jpg","size":1,"modified":1e300,"width":3,"height":4,"faces":[{"b":[1e39],)"
        R"("p":[],"s":1,"l":1,"c":1,"k":1}]})",
        megabyte,
        later,
        R"({"path":"torn.jpg","size":1,"modi)",
    };
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\n\n";
    // Blank lines separate the records, so load() has to step over them. Cutting the last two
    // newlines leaves the torn record at the very end of the file, as an interrupted write would.
    bytes.chop(2);
    TestFiles::put(file(), bytes);

    const QHash<QString, PhotoFaces> loaded = store.load();
    EXPECT_EQ(QSet<QString>(loaded.keyBegin(), loaded.keyEnd()),
              (QSet<QString>{"Day 1/A.jpg", "huge.jpg", "long.jpg"}));
    EXPECT_TRUE(loaded.value("Day 1/A.jpg").faces.isEmpty()) << "the later line wins even with no faces";
    EXPECT_EQ(loaded.value("huge.jpg").modified, 1e300);
    // 1e39 is beyond the largest float, about 3.4e38, so it becomes infinity instead of costing
    // the whole record. A box with a single number is kept too.
    EXPECT_TRUE(std::isinf(loaded.value("huge.jpg").faces.value(0).b.value(0)));
    EXPECT_EQ(loaded.value("long.jpg").text.value().value(0).t.size(), 1 << 20);
}

TEST_F(FaceStoreTest, NothingToAppendCreatesNoFileAndUnwritableRecordsAreLeftOut)
{
    store.append({});
    EXPECT_FALSE(QFile::exists(file()));
    StoredFace broken = face();
    // JSON has no NaN, so this record can't be written. It is left out without failing the append
    // or the good record beside it, and leaves no stray line behind, hence the single newline.
    broken.k = NAN;
    store.append({record("nan.jpg", {broken}), record("fine.jpg")});
    EXPECT_EQ(store.load().keys(), QStringList{"fine.jpg"});
    EXPECT_EQ(TestFiles::contents(file()).count('\n'), 1);
}

TEST_F(FaceStoreTest, RelativePathsOnlyInsideTheProject)
{
    QTemporaryDir parent;
    const FaceStore wedding(parent.filePath("Wedding"));
    // "Wedding 2" begins with the project's own name, so comparing bare prefixes would wrongly
    // take it for inside; the match has to end at a folder boundary. Paths outside come back
    // unchanged. The Wedding folder is never created, so the answer rests on the paths alone.
    const struct
    {
        QString photo;
        QString relative;
    } rows[] = {
        {parent.filePath("Wedding/Day 1/A.jpg"), "Day 1/A.jpg"},
        {parent.filePath("Wedding/./B.jpg"), "B.jpg"},
        {parent.filePath("Wedding 2/C.jpg"), parent.filePath("Wedding 2/C.jpg")},
        {"/elsewhere/D.jpg", "/elsewhere/D.jpg"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(wedding.relative(row.photo), row.relative) << row.photo.toStdString();
}

TEST_F(FaceStoreTest, CompactionKeepsTheNamedRecordsInPathOrder)
{
    store.append({record("c.jpg"), record("a.jpg"), record("B.jpg"), record("a.jpg", {})});
    // The order is by character code, where "B" (66) precedes "a" (97). Of the two a.jpg records
    // the later, without faces, is kept, and gone.jpg adds no line because it has no record.
    store.compact({"c.jpg", "a.jpg", "B.jpg", "gone.jpg"});
    const QList<QByteArray> lines = TestFiles::contents(file()).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("\"B.jpg\""));
    EXPECT_TRUE(lines[1].contains("\"a.jpg\"") && lines[1].contains("\"faces\":[]"));
    EXPECT_TRUE(lines[2].contains("\"c.jpg\""));

    store.compact({"gone.jpg"});
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_EQ(QFileInfo(file()).size(), 0);
}

// The ingest's preparer and the people scan each keep a store of the same project.
TEST_F(FaceStoreTest, AppendsOfAnotherStoreSurviveCompactions)
{
    constexpr int appends = 1000;
    QSet<QString> everything;
    for (int index = 0; index < appends; ++index)
        everything << QStringLiteral("photo %1.jpg").arg(index);
    // Every path is in the set passed to compact(), so no compaction has cause to drop a record.
    // One missing at the end can only have been lost between the two stores.
    store.append({record("seed.jpg")});
    everything << "seed.jpg";

    std::atomic<int> appended = 0;
    std::thread writer([&] {
        // The trailing slash spells the folder differently from the fixture's store, yet both must
        // reach the same file.
        const FaceStore preparer(project.path() + "/");
        for (int index = 0; index < appends; ++index) {
            preparer.append({record(QStringLiteral("photo %1.jpg").arg(index))});
            ++appended;
        }
    });
    // One compaction after each append that lands meanwhile: compacting back to back
    // would keep the store's lock from the writer, which it doesn't promise to share fairly.
    for (int compactedAfter = -1; compactedAfter < appends;) {
        // The count is taken before compacting, so an append landing during the compaction makes
        // the next reading differ and brings another round. Starting from -1 lets the first round
        // run at count 0, and the loop ends only after a compaction that began with all 1000
        // appended.
        const int now = appended;
        if (now == compactedAfter) {
            std::this_thread::yield();
            continue;
        }
        store.compact(everything);
        compactedAfter = now;
    }
    writer.join();

    const QHash<QString, PhotoFaces> loaded = store.load();
    EXPECT_EQ(loaded.size(), appends + 1);
    for (const QByteArray &line : TestFiles::contents(file()).split('\n'))
        EXPECT_TRUE(line.isEmpty() || QJsonDocument::fromJson(line).isObject()) << "a line was split";
}

namespace {

// Kept outside the function because Qt takes the message handler as a plain function pointer, so
// the lambda can't capture a local list.
QStringList faceStoreWarnings;

// The failure an append throws, none when it returns; the warnings it logs land in
// faceStoreWarnings.
std::optional<FaceStore::Failure> appendFailure(const FaceStore &store, const QList<PhotoFaces> &records)
{
    faceStoreWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg)
                faceStoreWarnings.append(message);
        });
    std::optional<FaceStore::Failure> failure;
    try {
        store.append(records);
    } catch (const FaceStore::Failure &thrown) {
        failure = thrown;
    }
    // Reached whether or not the append threw a Failure, so the test's handler doesn't stay
    // installed for later tests.
    qInstallMessageHandler(previous);
    return failure;
}

// Two records go into one append, and exactly one warning must come out, naming the count. The
// warning begins with the sentence of the thrown failure, so log and exception tell the same
// story.
void expectFailureLogged(const FaceStore &store, int error)
{
    const std::optional<FaceStore::Failure> failure = appendFailure(store, {record("a.jpg"), record("b.jpg")});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error(), error);
    EXPECT_TRUE(failure->sentence().contains(store.filePath())) << failure->sentence().toStdString();
    ASSERT_EQ(faceStoreWarnings.size(), 1);
    EXPECT_TRUE(faceStoreWarnings[0].startsWith(failure->sentence()));
    EXPECT_TRUE(faceStoreWarnings[0].contains(QStringLiteral("2 photos"))) << faceStoreWarnings[0].toStdString();
}

} // namespace

TEST(FaceStore, AnAppendThatCannotOpenTheFileIsLoggedAndThrown)
{
    QTemporaryDir folder;
    const QString asFolder = folder.filePath(QStringLiteral("faces file is a folder"));
    // Puts a folder where the faces file belongs, so opening it for writing fails with EISDIR.
    ASSERT_TRUE(QDir().mkpath(asFolder + QLatin1Char('/') + FaceStore::fileName));
    const struct
    {
        const char *name;
        QString project;
        int error;
    } rows[] = {
        {"the faces file is a folder", asFolder, EISDIR},
        {"the project folder is gone", folder.filePath(QStringLiteral("gone")), ENOENT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        expectFailureLogged(FaceStore(row.project), row.error);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("gone")))) << "a vanished project is not made again";
}

TEST(FaceStore, AnAppendToAFullDriveIsLoggedAndThrown)
{
    TmpfsMount drive(64 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QFile filler(drive.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // Twice the size of the drive, so the write is expected to fall short; it only has to use up
    // the room.
    filler.write(QByteArray(128 * 1024, 'x'));
    filler.close();
    const FaceStore store(drive.path());
    expectFailureLogged(store, ENOSPC);

    // Once there is room again, the next append reads back whole.
    ASSERT_TRUE(filler.remove());
    EXPECT_FALSE(appendFailure(store, {record("c.jpg")}));
    // Only c.jpg may appear: whatever the failed append left in the file must neither load as a
    // record nor spoil the line written after it.
    EXPECT_EQ(store.load().keys(), QStringList{QStringLiteral("c.jpg")});
}
