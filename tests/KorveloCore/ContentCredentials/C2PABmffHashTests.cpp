/*
 * Checks the hash binding of box-structured (BMFF) files against small files built here byte by
 * byte. The helpers write the boxes and the CBOR assertion, each test works out the expected
 * digests on its own, and verdict() reduces what checkHash() returns to one status code. The tests
 * then alter the file or the assertion and expect a match, a mismatch (the bytes differ) or
 * malformed (the assertion can't be applied). Offsets are hashed along with the boxes, so a change
 * to any box length in a test moves the later offsets and digests too.
 */
#include "KorveloCore/ContentCredentials/C2PA_BmffHash.h"
#include "tests/KorveloCore/ContentCredentials/FlippedByte.h"

#include <QCborArray>
#include <QCborMap>
#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// Shared by merkleBox() and the data condition in required(): the boxes built here are left out of
// the hash only because both use these same 16 bytes.
const QByteArray c2paUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

// Writes the value big-endian, highest byte first: be(1000, 4) gives 00 00 03 E8. A width above 8
// would shift a quint64 by 64 bits or more, which is undefined, and a value too large for the
// width loses its top bytes.
QByteArray be(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * (bytes - 1 - i)));
    return out;
}

// The length counts the 8 header bytes as well, so a 20-byte payload gives a box of length 28. The
// type must be a zero-terminated string of four characters, or the payload would start in the
// wrong place.
QByteArray box(const char *type, const QByteArray &payload)
{
    return be(quint64(payload.size() + 8), 4) + type + payload;
}

// Reads back the length that box() wrote. Each byte goes through quint8 first, because a signed
// char of 0x80 or more would spread its sign over the higher bytes. The four bytes from "at" on
// must exist.
qint64 sizeAt(const QByteArray &file, qsizetype at)
{
    return qint64(quint8(file[at])) << 24 | qint64(quint8(file[at + 1])) << 16 | qint64(quint8(file[at + 2])) << 8 | quint8(file[at + 3]);
}

// The length 12 is given because the literal holds zero bytes, at which a plain conversion would
// stop. With its header the box takes 20 bytes, so the next box in each test file starts at offset
// 20.
const QByteArray fileType = box("ftyp", QByteArray("isom\0\0\0\0isom", 12));

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Holds the path alone, which leaves out the whole box; callers insert further conditions such as
// "subset", "data" or "flags" into the returned map.
QCborMap exclusion(const char *xpath)
{
    return {{QStringLiteral("xpath"), QString::fromLatin1(xpath)}};
}

// The exclusions every assertion here starts from. The one for "/uuid" also compares data at
// offset 8, just past length and type, so it covers only uuid boxes that carry the C2PA
// identifier.
QCborArray required()
{
    QCborMap c2paBoxes = exclusion("/uuid");
    c2paBoxes.insert(QStringLiteral("data"), QCborArray{QCborMap{{QStringLiteral("offset"), 8}, {QStringLiteral("value"), c2paUuid}}});
    return {c2paBoxes, exclusion("/ftyp"), exclusion("/mfra")};
}

// A "merkle" box naming the tree and the place of the piece that follows it.
QByteArray merkleBox(qint64 localId, qint64 location)
{
    // The length 7 takes in the zero that ends "merkle". Six zero bytes follow the CBOR map, so a
    // reader has to stop at the map's end and not at the box's. The uniqueId of 1 must equal that
    // of the tree.
    const QCborMap piece{{QStringLiteral("uniqueId"), 1}, {QStringLiteral("localId"), localId}, {QStringLiteral("location"), location}};
    return box("uuid", c2paUuid + QByteArray(4, '\0') + QByteArray("merkle", 7) + piece.toCborValue().toCbor() + QByteArray(6, '\0'));
}

// A failure outranks any success, and only the first code of the list is returned; an empty string
// means that nothing was reported. The algorithm passed to checkHash() serves assertions that
// carry no "alg" of their own, as in the fragment and exclusion tests.
QString verdict(const QByteArray &file, const QCborMap &assertion)
{
    const C2PA::Results results = C2PA::Bmff::checkHash(C2PA::Bmff::bufferSource(file), assertion, QStringLiteral("sha256"), {});
    const QList<C2PA::Status> &statuses = results.failure.isEmpty() ? results.success : results.failure;
    return statuses.isEmpty() ? QString() : statuses.first().code;
}

} // namespace

// One large media data box checked piece by piece: the whole-file hash keeps its first 16
// bytes, the tree the pieces; a piece without a sibling moves up the tree as it is.
TEST(C2PABmffHash, ChecksTheMediaDataPieceByPiece)
{
    // The movie box takes 8 + 8 + 20 = 36 bytes, so "mdat" starts at 20 + 36 = 56, its payload at
    // 64, and the file ends at 164.
    const QByteArray movie = box("moov", box("mvhd", QByteArray(20, 'v')));
    const QByteArray head = fileType + movie;
    QByteArray payload;
    for (int i = 0; i < 100; ++i)
        payload += char(i);
    const QByteArray file = head + box("mdat", payload);
    const qsizetype mediaData = head.size();

    // Hashing each box's offset before its bytes ties the box to its place. Here the offsets are
    // 20 and 56, and the 16 bytes kept of "mdat" are its 8-byte header and the first 8 payload
    // bytes.
    const auto hashed = [&](const QByteArray &bytes) {
        // ftyp is left out; moov and the first 16 bytes of mdat follow their offsets.
        return sha256(be(quint64(fileType.size()), 8) + bytes.mid(fileType.size(), movie.size()) + be(quint64(mediaData), 8)
                      + bytes.mid(mediaData, 16));
    };
    QCborArray exclusions = required();
    QCborMap mediaDataBox = exclusion("/mdat");
    // A length of 0 reaches to the end of the box, so everything from byte 16 on is left to the
    // tree.
    mediaDataBox.insert(QStringLiteral("subset"), QCborArray{QCborMap{{QStringLiteral("offset"), 16}, {QStringLiteral("length"), 0}}});
    exclusions.append(mediaDataBox);
    // The pieces count from the payload's start, not from the file's or the box's: 100 bytes in
    // blocks of 40 give 40, 40 and 20. The first 8 payload bytes are therefore covered twice, by
    // the first leaf and by the whole-file hash.
    const QList<QByteArray> leaves{sha256(payload.mid(0, 40)), sha256(payload.mid(40, 40)), sha256(payload.mid(80, 20))};
    const QByteArray root = sha256(sha256(leaves[0] + leaves[1]) + leaves[2]);
    // The hash is always taken from the unchanged file, so a case that passes a flipped copy
    // compares it with the digests of the original.
    const auto assertion = [&](const QCborMap &tree) {
        return QCborMap{{QStringLiteral("exclusions"), exclusions}, {QStringLiteral("alg"), QStringLiteral("sha256")},
                        {QStringLiteral("hash"), hashed(file)}, {QStringLiteral("merkle"), QCborArray{tree}}};
    };
    const QCborMap tree{{QStringLiteral("uniqueId"), 1}, {QStringLiteral("localId"), 0}, {QStringLiteral("count"), 3},
                        {QStringLiteral("fixedBlockSize"), 40}, {QStringLiteral("hashes"), QCborArray{root}}};
    QCborMap leafRow = tree;
    // "hashes" may hold any row of the tree: with a count of 3, one entry is the root and three
    // entries are the leaves themselves.
    leafRow.insert(QStringLiteral("hashes"), QCborArray{leaves[0], leaves[1], leaves[2]});
    QCborMap variable = tree;
    variable.remove(QStringLiteral("fixedBlockSize"));
    variable.insert(QStringLiteral("variableBlockSizes"), QCborArray{40, 40, 20});
    QCborMap wrongSum = variable;
    // 40 + 40 + 10 covers 90 of the 100 payload bytes.
    wrongSum.insert(QStringLiteral("variableBlockSizes"), QCborArray{40, 40, 10});
    QCborMap both = tree;
    both.insert(QStringLiteral("variableBlockSizes"), QCborArray{40, 40, 20});
    QCborMap fewer = tree;
    // Blocks of 40 bytes cut the 100-byte payload into three pieces, one more than this count
    // allows.
    fewer.insert(QStringLiteral("count"), 2);
    QCborMap otherBox = tree;
    // localId 0 stands for the first "mdat", so 1 asks for a second one. That is a mismatch and
    // not a malformed assertion, since the assertion itself is in order.
    otherBox.insert(QStringLiteral("localId"), 1);

    // The flipped bytes test both halves of the binding: the last byte lies only in the third
    // leaf, while byte 9 of the box is payload byte 1, inside the 16 bytes of the whole-file hash.
    const struct
    {
        const char *name;
        QByteArray file;
        QCborMap assertion;
        const char *verdict;
    } cases[] = {
        {"the root row", file, assertion(tree), "assertion.bmffHash.match"},
        {"the leaf row", file, assertion(leafRow), "assertion.bmffHash.match"},
        {"pieces of their own sizes", file, assertion(variable), "assertion.bmffHash.match"},
        {"a byte of the last piece changed", flipped(file, file.size() - 1), assertion(tree), "assertion.bmffHash.mismatch"},
        {"a byte the whole-file hash keeps changed", flipped(file, mediaData + 9), assertion(tree), "assertion.bmffHash.mismatch"},
        {"sizes that don't add up to the box", file, assertion(wrongSum), "assertion.bmffHash.malformed"},
        {"fixed and variable sizes at once", file, assertion(both), "assertion.bmffHash.malformed"},
        {"fewer leaves than pieces", file, assertion(fewer), "assertion.bmffHash.malformed"},
        {"a media data box that isn't there", file, assertion(otherBox), "assertion.bmffHash.mismatch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(c.file, c.assertion), QString::fromLatin1(c.verdict));
    }
}

// A fragmented file: everything before the first fragment is the initialization segment,
// each fragment a leaf named by the "merkle" box before it.
TEST(C2PABmffHash, ChecksEachFragmentOfAFragmentedFile)
{
    const QByteArray init = fileType + box("moov", box("mvhd", QByteArray(20, 'v')));
    // Each fragment has a 24-byte "moof" and an "mdat" of 38 + i bytes filled with one letter, so
    // no two share content or length and a swap can't go unnoticed.
    const auto fragment = [](int i) { return box("moof", box("mfhd", be(quint64(i), 8))) + box("mdat", QByteArray(30 + i, char('a' + i))); };
    // The location counts places in the file, not fragment numbers: for the order {1, 0, 2} the
    // boxes still say 0, 1, 2, and it is the leaves that no longer match.
    const auto fileOf = [&](const QList<int> &order, bool withPieceBoxes) {
        QByteArray file = init;
        for (qsizetype location = 0; location < order.size(); ++location)
            file += (withPieceBoxes ? merkleBox(7, location) : QByteArray()) + fragment(order[location]);
        return file;
    };
    const QByteArray file = fileOf({0, 1, 2}, true);
    // Each top-level box after its offset; the C2PA boxes and ftyp are left out.
    const auto hashOf = [&](qint64 from, qint64 to) {
        // The offset hashed is the one in the whole file, not the distance from "from". The walk
        // ends because box() never writes a length below 8.
        QByteArray hashed;
        for (qint64 at = from; at < to;) {
            const qint64 size = sizeAt(file, at);
            const QByteArray type = file.mid(at + 4, 4);
            if (type != "ftyp" && type != "uuid")
                hashed += be(quint64(at), 8) + file.mid(at, size);
            at += size;
        }
        return sha256(hashed);
    };
    QList<qint64> fragments;
    // The type stands 4 bytes into its box, hence the subtraction. Searching for the text works
    // only because no payload here contains "moof".
    for (qsizetype at = file.indexOf("moof"); at >= 0; at = file.indexOf("moof", at + 1))
        fragments.append(at - 4);
    // The file's end closes the list, so leaf i runs from entry i to entry i + 1. Such a range
    // also holds the next fragment's "merkle" box, which hashOf() skips.
    fragments.append(file.size());
    const QList<QByteArray> leaves{hashOf(fragments[0], fragments[1]), hashOf(fragments[1], fragments[2]), hashOf(fragments[2], fragments[3])};
    // The row given is the middle one: the parent of leaves 0 and 1, then leaf 2, carried up
    // unhashed. "initHash" covers the bytes before the first "moof" and takes the place of the
    // whole-file "hash".
    const QCborMap tree{{QStringLiteral("uniqueId"), 1}, {QStringLiteral("localId"), 7}, {QStringLiteral("count"), 3},
                        {QStringLiteral("initHash"), hashOf(0, fragments[0])},
                        {QStringLiteral("hashes"), QCborArray{sha256(leaves[0] + leaves[1]), leaves[2]}}};
    const QCborMap assertion{{QStringLiteral("exclusions"), required()}, {QStringLiteral("merkle"), QCborArray{tree}}};
    QCborMap otherTrack = assertion;
    QCborMap otherTree = tree;
    otherTree.insert(QStringLiteral("localId"), 8);
    otherTrack.insert(QStringLiteral("merkle"), QCborArray{otherTree});

    // Byte 40 of a fragment is in its media data, which starts after 24 + 8 bytes; byte 40 of the
    // file is in the movie header's payload, which starts at 36. The shortened file loses the last
    // "merkle" box with its fragment, leaving two pieces for a count of 3.
    const struct
    {
        const char *name;
        QByteArray file;
        QCborMap assertion;
        const char *verdict;
    } cases[] = {
        {"as signed", file, assertion, "assertion.bmffHash.match"},
        {"a byte of the second fragment changed", flipped(file, fragments[1] + 40), assertion, "assertion.bmffHash.mismatch"},
        {"a byte of the initialization segment changed", flipped(file, 40), assertion, "assertion.bmffHash.mismatch"},
        {"fragments swapped", fileOf({1, 0, 2}, true), assertion, "assertion.bmffHash.mismatch"},
        {"the last fragment gone", file.left(fragments[2] - merkleBox(7, 2).size()), assertion, "assertion.bmffHash.mismatch"},
        {"no merkle boxes", fileOf({0, 1, 2}, false), assertion, "assertion.bmffHash.malformed"},
        {"a tree of another track", file, otherTrack, "assertion.bmffHash.malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(c.file, c.assertion), QString::fromLatin1(c.verdict));
    }
}

// Exclusions by path, position, version, flags and data; pieces of a box by its subset.
TEST(C2PABmffHash, LeavesOutWhatTheExclusionsName)
{
    // Version 0, flags 000001, a count of 1 and one chunk offset: 20 bytes with the header, the
    // chunk offset itself being bytes 16 to 19.
    const QByteArray stco = box("stco", QByteArray("\x00\x00\x00\x01", 4) + be(1, 4) + be(1000, 4));
    const QByteArray trak1 = box("trak", box("tkhd", QByteArray(12, 't')) + stco);
    const QByteArray trak2 = box("trak", box("tkhd", QByteArray(12, 'u')) + stco);
    const QByteArray file = fileType + box("moov", trak1 + trak2) + box("free", QByteArray(10, 'f'));
    const qsizetype moov = fileType.size();
    // Past the "moov" and "trak" headers and the 20-byte "tkhd": 20 + 8 + 8 + 20 = 56. The second
    // one follows a whole 48-byte track, at 104.
    const qsizetype firstStco = moov + 8 + 8 + 20;
    const qsizetype secondStco = moov + 8 + trak1.size() + 8 + 20;
    // The ranges are file offsets, end not included, and must be ascending and apart, as the loop
    // copies what lies between them. A gap inside "moov" adds no new offset to the hash: only the
    // two top-level boxes are preceded by theirs.
    const auto hashWithout = [&](const QList<std::pair<qsizetype, qsizetype>> &left) {
        QByteArray moovBytes;
        qsizetype at = moov;
        for (const auto &[start, end] : left) {
            moovBytes += file.mid(at, start - at);
            at = end;
        }
        moovBytes += file.mid(at, moov + 8 + trak1.size() + trak2.size() - at);
        const qsizetype free = moov + 8 + trak1.size() + trak2.size();
        return sha256(be(quint64(moov), 8) + moovBytes + be(quint64(free), 8) + file.mid(free));
    };
    const auto with = [&](QCborMap extra, const QByteArray &hash) {
        QCborArray exclusions = required();
        exclusions.append(extra);
        return QCborMap{{QStringLiteral("exclusions"), exclusions}, {QStringLiteral("hash"), hash}};
    };
    QCborMap offsets = exclusion("/moov/trak/stco");
    offsets.insert(QStringLiteral("subset"), QCborArray{QCborMap{{QStringLiteral("offset"), 16}, {QStringLiteral("length"), 0}}});
    // Path indexes count from 1; a step without an index, as in the other paths, matches both
    // tracks.
    QCborMap second = exclusion("/moov/trak[2]/stco");
    QCborMap versioned = exclusion("/moov/trak/stco");
    versioned.insert(QStringLiteral("version"), 0);
    versioned.insert(QStringLiteral("flags"), QByteArray("\x00\x00\x01", 3));
    QCborMap otherFlags = versioned;
    otherFlags.insert(QStringLiteral("flags"), QByteArray("\x00\x00\x02", 3));
    QCborMap someFlags = versioned;
    // With "exact" false the box may have flags beyond those named. 000000 names none, so the
    // box's 000001 fits, though an exact comparison would fail.
    someFlags.insert(QStringLiteral("flags"), QByteArray("\x00\x00\x00", 3));
    someFlags.insert(QStringLiteral("exact"), false);
    QCborMap overlapping = exclusion("/moov/trak/stco");
    // Bytes 8 to 15 and 12 to 15 share four bytes, which makes the assertion malformed whatever
    // its hash.
    overlapping.insert(QStringLiteral("subset"), QCborArray{QCborMap{{QStringLiteral("offset"), 8}, {QStringLiteral("length"), 8}},
                                                            QCborMap{{QStringLiteral("offset"), 12}, {QStringLiteral("length"), 4}}});
    // Searching at any depth is refused, although the same boxes can be reached by a full path.
    QCborMap descendant = exclusion("//stco");

    const struct
    {
        const char *name;
        QCborMap assertion;
        const char *verdict;
    } cases[] = {
        {"each track's chunk offsets", with(offsets, hashWithout({{firstStco + 16, firstStco + 20}, {secondStco + 16, secondStco + 20}})),
         "assertion.bmffHash.match"},
        {"the second track's box only", with(second, hashWithout({{secondStco, secondStco + 20}})), "assertion.bmffHash.match"},
        {"a version and flags that hold", with(versioned, hashWithout({{firstStco, firstStco + 20}, {secondStco, secondStco + 20}})),
         "assertion.bmffHash.match"},
        {"flags the box lacks: nothing left out", with(otherFlags, hashWithout({})), "assertion.bmffHash.match"},
        {"flags that need not be exact", with(someFlags, hashWithout({{firstStco, firstStco + 20}, {secondStco, secondStco + 20}})),
         "assertion.bmffHash.match"},
        {"a hash that leaves out too little", with(second, hashWithout({})), "assertion.bmffHash.mismatch"},
        {"overlapping pieces", with(overlapping, hashWithout({})), "assertion.bmffHash.malformed"},
        {"a path that searches", with(descendant, hashWithout({})), "assertion.bmffHash.malformed"},
        {"no exclusions", QCborMap{{QStringLiteral("hash"), hashWithout({})}}, "assertion.bmffHash.malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(file, c.assertion), QString::fromLatin1(c.verdict));
    }
    // This assertion matches, as shown above, and still gets a note, because it leaves out a box
    // beyond the required ones.
    const C2PA::Results extra = C2PA::Bmff::checkHash(C2PA::Bmff::bufferSource(file), with(second, hashWithout({{secondStco, secondStco + 20}})),
                                                      QStringLiteral("sha256"), {});
    ASSERT_EQ(extra.informational.size(), 1);
    EXPECT_EQ(extra.informational.first().code, QStringLiteral("assertion.bmffHash.additionalExclusionsPresent"));
    // The hash given still covers the "free" box that this assertion leaves out; only the notes
    // count here, and leaving out "/free" brings none.
    EXPECT_TRUE(C2PA::Bmff::checkHash(C2PA::Bmff::bufferSource(file), with(exclusion("/free"), hashWithout({})), QStringLiteral("sha256"), {})
                    .informational.isEmpty());
}
