#include "KorveloCore/ContentCredentials/C2PA_BmffHash.h"

#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"

#include <QCborArray>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace C2PA::Bmff {

namespace {

using IsoBoxes::Box;

constexpr qint64 hashChunk = 1024 * 1024;
// Deeper paths than any box tree of these files has: a bound on the walk, not a rule.
constexpr qsizetype deepestPath = 16;
constexpr qint64 fullBoxFields = 4;

enum class Verdict { match, mismatch, malformed };

Verdict worse(Verdict a, Verdict b)
{
    return std::max(a, b);
}

// A file range, [start, end).
struct Range
{
    qint64 start = 0;
    qint64 end = 0;
};

struct Node
{
    QByteArray type;
    qint64 index = 0; // 1-based among its siblings of that type; 0: any

    bool matches(const Box &box, qint64 position) const { return box.type == type && (index == 0 || index == position); }
};

struct Exclusion
{
    QList<Node> path;
    std::optional<qint64> length;
    std::optional<qint64> version;
    std::optional<QByteArray> flags;
    bool exact = true;
    QList<std::pair<qint64, QByteArray>> data;
    QList<std::pair<qint64, qint64>> subset; // offset from the box's first byte, length (0: the rest)
};

bool absent(const QCborValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<qint64> count(const QCborValue &value)
{
    if (!value.isInteger() || value.toInteger() < 0)
        return std::nullopt;
    return value.toInteger();
}

// "/moov/trak[2]/mdia": full paths of four-character box types, each optionally with a
// position.
std::optional<QList<Node>> pathOf(const QString &xpath)
{
    static const QRegularExpression node(QStringLiteral("^(.{4})(?:\\[([1-9][0-9]{0,8})\\])?$"));
    if (!xpath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QList<Node> path;
    for (const QString &part : xpath.mid(1).split(QLatin1Char('/'))) {
        const QRegularExpressionMatch found = node.match(part);
        if (!found.hasMatch() || path.size() == deepestPath)
            return std::nullopt;
        path.append({found.captured(1).toLatin1(), found.captured(2).toLongLong()});
    }
    return path;
}

// The pieces of a box left out, in order and apart; the last may run to the box's end.
std::optional<QList<std::pair<qint64, qint64>>> subsetOf(const QCborArray &entries)
{
    QList<std::pair<qint64, qint64>> subset;
    for (const QCborValue &entry : entries) {
        const auto offset = count(entry[QLatin1String("offset")]);
        const auto length = count(entry[QLatin1String("length")]);
        if (!offset || !length)
            return std::nullopt;
        // Told by subtraction: numbers from the file must not overflow.
        if (!subset.isEmpty() && (*offset < subset.last().first || subset.last().second > *offset - subset.last().first))
            return std::nullopt;
        subset.append({*offset, *length});
    }
    return subset;
}

std::optional<Exclusion> exclusionOf(const QCborValue &entry)
{
    if (!entry.isMap() || !entry[QLatin1String("xpath")].isString())
        return std::nullopt;
    const auto path = pathOf(entry[QLatin1String("xpath")].toString());
    if (!path)
        return std::nullopt;
    Exclusion exclusion;
    exclusion.path = *path;
    if (const QCborValue length = entry[QLatin1String("length")]; !absent(length)) {
        if (!(exclusion.length = count(length)))
            return std::nullopt;
    }
    if (const QCborValue version = entry[QLatin1String("version")]; !absent(version)) {
        if (!(exclusion.version = count(version)))
            return std::nullopt;
    }
    if (const QCborValue flags = entry[QLatin1String("flags")]; !absent(flags)) {
        if (!flags.isByteArray() || flags.toByteArray().size() != 3)
            return std::nullopt;
        exclusion.flags = flags.toByteArray();
    }
    if (const QCborValue exact = entry[QLatin1String("exact")]; !absent(exact)) {
        if (!exact.isBool())
            return std::nullopt;
        exclusion.exact = exact.toBool();
    }
    if (const QCborValue data = entry[QLatin1String("data")]; !absent(data)) {
        if (!data.isArray())
            return std::nullopt;
        for (const QCborValue &item : data.toArray()) {
            const auto offset = count(item[QLatin1String("offset")]);
            if (!offset || !item[QLatin1String("value")].isByteArray())
                return std::nullopt;
            exclusion.data.append({*offset, item[QLatin1String("value")].toByteArray()});
        }
    }
    if (const QCborValue subset = entry[QLatin1String("subset")]; !absent(subset)) {
        const auto pieces = subset.isArray() ? subsetOf(subset.toArray()) : std::nullopt;
        if (!pieces)
            return std::nullopt;
        exclusion.subset = *pieces;
    }
    return exclusion;
}

bool isPlain(const Exclusion &exclusion, const char *xpath)
{
    return exclusion.path.size() == 1 && exclusion.path[0].type == QByteArray(xpath).mid(1) && exclusion.path[0].index == 0
        && !exclusion.length && !exclusion.version && !exclusion.flags && exclusion.data.isEmpty() && exclusion.subset.isEmpty();
}

// What every BMFF hash leaves out: the C2PA boxes, "ftyp" and "mfra"; with Merkle trees
// beside a whole-file hash, all of "mdat" but its first 16 bytes; free space may go too.
bool isRequired(const Exclusion &exclusion, bool merkleBesideHash)
{
    const bool c2paBoxes = exclusion.path.size() == 1 && exclusion.path[0].type == "uuid" && exclusion.path[0].index == 0
        && !exclusion.length && !exclusion.version && !exclusion.flags && exclusion.subset.isEmpty()
        && exclusion.data == QList<std::pair<qint64, QByteArray>>{{8, provenanceUuid().toByteArray()}};
    const bool mediaData = merkleBesideHash && exclusion.path.size() == 1 && exclusion.path[0].type == "mdat"
        && exclusion.path[0].index == 0 && exclusion.subset == QList<std::pair<qint64, qint64>>{{16, 0}};
    return c2paBoxes || mediaData || isPlain(exclusion, "/ftyp") || isPlain(exclusion, "/mfra") || isPlain(exclusion, "/free")
        || isPlain(exclusion, "/skip");
}

QByteArray bigEndian64(qint64 value)
{
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(quint64(value) >> (8 * (7 - i)));
    return bytes;
}

// Hashes a file's boxes as the assertion's exclusions say.
class Hasher
{
public:
    Hasher(const Source &source, const QList<Exclusion> &exclusions) : m_source(source)
    {
        for (const Exclusion &exclusion : exclusions)
            m_all.append(&exclusion);
    }

    // Adds the bytes of [from, to) to the digest; false when the file ends before.
    bool add(Crypto::Digest &digest, qint64 from, qint64 to) const
    {
        for (qint64 at = from; at < to;) {
            const QByteArray piece = m_source.read(at, std::min(hashChunk, to - at));
            if (piece.isEmpty())
                return false;
            digest.add(piece);
            at += piece.size();
        }
        return true;
    }

    // Adds top-level boxes, each after its file offset when `withOffsets`, without what
    // the exclusions leave out; false when the file ends before they do.
    bool addBoxes(Crypto::Digest &digest, const QList<std::pair<Box, qint64>> &boxes, bool withOffsets) const
    {
        for (const auto &[box, position] : boxes) {
            QList<Range> excluded = excludedIn(box, position, 0, m_all);
            std::sort(excluded.begin(), excluded.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
            if (!excluded.isEmpty() && excluded.first().start <= box.offset && excluded.first().end >= box.end())
                continue;
            if (withOffsets)
                digest.add(bigEndian64(box.offset));
            qint64 at = box.offset;
            for (const Range &range : std::as_const(excluded)) {
                if (range.start > at && !add(digest, at, range.start))
                    return false;
                at = std::max(at, range.end);
            }
            if (!add(digest, at, box.end()))
                return false;
        }
        return true;
    }

private:
    QList<Box> childrenOf(const Box &box) const
    {
        qint64 start = box.payload();
        // An ISO "meta" box is a full box; QuickTime's is a plain container, its handler first.
        if (box.type == "meta" && m_source.read(box.payload() + fullBoxFields, 4) != "hdlr")
            start += fullBoxFields;
        return IsoBoxes::walk(m_source.read, start, box.end()).boxes;
    }

    bool holds(const Exclusion &exclusion, const Box &box) const
    {
        if (exclusion.length && box.size != *exclusion.length)
            return false;
        if (exclusion.version || exclusion.flags) {
            const QByteArray fields = m_source.read(box.payload() + (box.type == "uuid" ? uuidLength : 0), fullBoxFields);
            if (fields.size() < fullBoxFields || (exclusion.version && quint8(fields[0]) != *exclusion.version))
                return false;
            if (exclusion.flags) {
                QByteArray masked = fields.mid(1);
                for (int i = 0; i < 3 && !exclusion.exact; ++i)
                    masked[i] = char(masked[i] & (*exclusion.flags)[i]);
                if (masked != *exclusion.flags)
                    return false;
            }
        }
        return std::all_of(exclusion.data.begin(), exclusion.data.end(), [&](const auto &item) {
            return item.first <= box.size - item.second.size() && m_source.read(box.offset + item.first, item.second.size()) == item.second;
        });
    }

    static QList<Range> left(const Exclusion &exclusion, const Box &box)
    {
        if (exclusion.subset.isEmpty())
            return {{box.offset, box.end()}};
        QList<Range> ranges;
        for (qsizetype i = 0; i < exclusion.subset.size(); ++i) {
            const auto [offset, length] = exclusion.subset[i];
            const bool toEnd = length == 0 && i == exclusion.subset.size() - 1;
            const qint64 start = box.offset + std::min(offset, box.size);
            const qint64 end = toEnd ? box.end() : start + std::min(length, box.end() - start);
            if (start < end)
                ranges.append({start, end});
        }
        return ranges;
    }

    // What the exclusions still in play leave out of a box `depth` levels below the root,
    // the `position`th of its type among its siblings: the box, pieces of it, or of boxes
    // inside it. The first exclusion that matches the box decides.
    QList<Range> excludedIn(const Box &box, qint64 position, qsizetype depth, const QList<const Exclusion *> &inPlay) const
    {
        QList<const Exclusion *> deeper;
        for (const Exclusion *exclusion : inPlay) {
            if (!exclusion->path[depth].matches(box, position))
                continue;
            if (exclusion->path.size() > depth + 1)
                deeper.append(exclusion);
            else if (holds(*exclusion, box))
                return left(*exclusion, box);
        }
        QList<Range> ranges;
        if (deeper.isEmpty())
            return ranges;
        QHash<QByteArray, qint64> seen;
        for (const Box &child : childrenOf(box))
            ranges += excludedIn(child, ++seen[child.type], depth + 1, deeper);
        return ranges;
    }

    const Source &m_source;
    QList<const Exclusion *> m_all;
};

// Top-level boxes with their position among those of their type.
QList<std::pair<Box, qint64>> positioned(const QList<Box> &boxes)
{
    QList<std::pair<Box, qint64>> result;
    QHash<QByteArray, qint64> seen;
    for (const Box &box : boxes)
        result.append({box, ++seen[box.type]});
    return result;
}

std::optional<QByteArray> digestOf(const Hasher &hasher, const QString &algorithm, const QList<std::pair<Box, qint64>> &boxes,
                                   bool withOffsets)
{
    Crypto::Digest digest(algorithm);
    if (!digest.isValid() || !hasher.addBoxes(digest, boxes, withOffsets))
        return std::nullopt;
    return digest.result();
}

// The stored row of a Merkle tree, built from its leaves as they come. Each parent hashes
// its two children side by side; a node without a right sibling moves up as it is. So the
// row's nodes stand over runs of 2^levels leaves, and each run is reduced on its own with
// a stack of subtrees: a file of millions of pieces never holds all their hashes.
class RowBuilder
{
public:
    RowBuilder(qint64 leavesPerNode, const QString &algorithm) : m_leavesPerNode(leavesPerNode), m_algorithm(algorithm) {}

    void add(const QByteArray &leaf)
    {
        m_stack.append({leaf, 0});
        while (m_stack.size() >= 2 && m_stack[m_stack.size() - 2].second == m_stack.last().second) {
            const auto right = m_stack.takeLast();
            m_stack.last() = {Crypto::digest(m_algorithm, m_stack.last().first + right.first), right.second + 1};
        }
        if (++m_inNode == m_leavesPerNode)
            close();
        ++m_leaves;
    }

    qint64 leaves() const { return m_leaves; }

    QList<QByteArray> row()
    {
        if (m_inNode > 0)
            close();
        return m_row;
    }

private:
    void close()
    {
        QByteArray node = m_stack.takeLast().first;
        while (!m_stack.isEmpty())
            node = Crypto::digest(m_algorithm, m_stack.takeLast().first + node);
        m_row.append(node);
        m_inNode = 0;
    }

    qint64 m_leavesPerNode;
    QString m_algorithm;
    QList<std::pair<QByteArray, int>> m_stack; // subtrees and their heights, tallest first
    qint64 m_inNode = 0;
    qint64 m_leaves = 0;
    QList<QByteArray> m_row;
};

struct Tree
{
    qint64 uniqueId = 0;
    qint64 localId = 0;
    qint64 count = 0;
    QString algorithm;
    std::optional<QByteArray> initHash;
    QList<QByteArray> row;
    std::optional<qint64> fixedBlockSize;
    std::optional<QList<qint64>> blockSizes;
};

std::optional<Tree> treeOf(const QCborValue &entry, const QString &algorithm)
{
    Tree tree;
    const auto uniqueId = entry[QLatin1String("uniqueId")];
    const auto localId = entry[QLatin1String("localId")];
    const auto leaves = count(entry[QLatin1String("count")]);
    if (!uniqueId.isInteger() || !localId.isInteger() || !leaves || !entry[QLatin1String("hashes")].isArray())
        return std::nullopt;
    tree.uniqueId = uniqueId.toInteger();
    tree.localId = localId.toInteger();
    tree.count = *leaves;
    tree.algorithm = entry[QLatin1String("alg")].isString() ? entry[QLatin1String("alg")].toString() : algorithm;
    if (entry[QLatin1String("initHash")].isByteArray())
        tree.initHash = entry[QLatin1String("initHash")].toByteArray();
    for (const QCborValue &hash : entry[QLatin1String("hashes")].toArray()) {
        if (!hash.isByteArray())
            return std::nullopt;
        tree.row.append(hash.toByteArray());
    }
    const QCborValue fixed = entry[QLatin1String("fixedBlockSize")];
    const QCborValue variable = entry[QLatin1String("variableBlockSizes")];
    if (!absent(fixed) && !absent(variable))
        return std::nullopt;
    if (!absent(fixed) && (!(tree.fixedBlockSize = count(fixed)) || *tree.fixedBlockSize == 0))
        return std::nullopt;
    if (!absent(variable)) {
        QList<qint64> sizes;
        for (const QCborValue &size : variable.toArray()) {
            const auto bytes = count(size);
            if (!bytes)
                return std::nullopt;
            sizes.append(*bytes);
        }
        if (sizes.size() != tree.count)
            return std::nullopt;
        tree.blockSizes = sizes;
    }
    if (tree.row.isEmpty() || tree.count < tree.row.size())
        return std::nullopt;
    return tree;
}

// More pieces than any file holds: a bound that keeps the tree's arithmetic exact.
constexpr qint64 mostLeaves = qint64(1) << 40;

// How many leaves each node of the stored row stands over; absent when no tree of the
// tree's leaves has a row of that width.
std::optional<qint64> leavesPerNode(const Tree &tree)
{
    if (tree.count > mostLeaves)
        return std::nullopt;
    qint64 width = tree.count;
    qint64 perNode = 1;
    while (width > tree.row.size()) {
        width = (width + 1) / 2;
        perNode *= 2;
    }
    return width == tree.row.size() ? std::optional<qint64>(perNode) : std::nullopt;
}

// The leaves' row against the tree's stored one.
Verdict compare(const Tree &tree, RowBuilder &built)
{
    if (built.leaves() > tree.count)
        return Verdict::malformed;
    if (built.leaves() < tree.count)
        return Verdict::mismatch;
    return built.row() == tree.row ? Verdict::match : Verdict::mismatch;
}

// A media data box checked piece by piece: the tree's local id counts the file's "mdat"
// boxes from 0.
Verdict checkMediaData(const Hasher &hasher, const Tree &tree, const QList<Box> &mediaData)
{
    const auto perNode = leavesPerNode(tree);
    if (!perNode || tree.localId < 0)
        return Verdict::malformed;
    // Media data the tree vouches for and the file lacks (a stream's initialization segment
    // read without its fragments) is data that doesn't match.
    if (tree.localId >= mediaData.size())
        return Verdict::mismatch;
    const Box &box = mediaData[tree.localId];
    qint64 pieces = 1;
    if (tree.blockSizes) {
        qint64 total = 0;
        for (const qint64 size : std::as_const(*tree.blockSizes)) {
            if (size > box.payloadSize())
                return Verdict::malformed;
            total += size;
        }
        if (total != box.payloadSize())
            return Verdict::malformed;
        pieces = tree.blockSizes->size();
    } else if (tree.fixedBlockSize) {
        pieces = box.payloadSize() / *tree.fixedBlockSize + (box.payloadSize() % *tree.fixedBlockSize != 0);
    }
    // Told before hashing: a tree can't promise fewer pieces than the box divides into.
    if (pieces > tree.count)
        return Verdict::malformed;
    RowBuilder built(*perNode, tree.algorithm);
    for (qint64 i = 0, at = box.payload(); i < pieces; ++i) {
        const qint64 size = tree.blockSizes ? (*tree.blockSizes)[i]
            : tree.fixedBlockSize           ? std::min(*tree.fixedBlockSize, box.end() - at)
                                            : box.payloadSize();
        Crypto::Digest digest(tree.algorithm);
        if (!digest.isValid() || !hasher.add(digest, at, at + size))
            return Verdict::mismatch;
        built.add(digest.result());
        at += size;
    }
    return compare(tree, built);
}

struct Piece
{
    qint64 uniqueId = 0;
    qint64 localId = 0;
    qint64 location = 0;
};

std::optional<Piece> pieceOf(const Source &source, const ProvenanceBox &box)
{
    // A map of a few ids and a path of hashes up a tree: a box claiming more is read no further.
    constexpr qint64 longestPiece = 64 * 1024;
    const QCborValue map = QCborValue::fromCbor(source.read(box.data, std::min(longestPiece, box.box.end() - box.data)));
    const auto location = count(map[QLatin1String("location")]);
    if (!map[QLatin1String("uniqueId")].isInteger() || !map[QLatin1String("localId")].isInteger() || !location)
        return std::nullopt;
    return Piece{map[QLatin1String("uniqueId")].toInteger(), map[QLatin1String("localId")].toInteger(), *location};
}

// A fragmented file: what precedes the first "moof" is each tree's initialization
// segment; each "moof" with everything up to the next is one leaf, named by the "merkle"
// box just before it.
Verdict checkFragments(const Source &source, const Hasher &hasher, const QList<Tree> &trees, const QList<std::pair<Box, qint64>> &top,
                       bool withOffsets)
{
    qsizetype first = 0;
    while (top[first].first.type != "moof")
        ++first;
    const QList<std::pair<Box, qint64>> init = top.mid(0, first);
    QList<RowBuilder> built;
    for (const Tree &tree : trees) {
        const auto perNode = leavesPerNode(tree);
        if (!perNode)
            return Verdict::malformed;
        built.append(RowBuilder(*perNode, tree.algorithm));
    }
    for (qsizetype at = first; at < top.size();) {
        qsizetype next = at + 1;
        while (next < top.size() && top[next].first.type != "moof")
            ++next;
        const QList<ProvenanceBox> before = provenanceBoxes(source, {top[at - 1].first});
        const auto piece = before.isEmpty() || before.first().purpose != "merkle" ? std::nullopt : pieceOf(source, before.first());
        const auto tree = std::find_if(trees.begin(), trees.end(), [&](const Tree &t) {
            return piece && t.uniqueId == piece->uniqueId && t.localId == piece->localId;
        });
        if (tree == trees.end())
            return Verdict::malformed;
        RowBuilder &its = built[tree - trees.begin()];
        if (piece->location != its.leaves())
            return Verdict::mismatch; // a piece out of its place
        const auto leaf = digestOf(hasher, tree->algorithm, top.mid(at, next - at), withOffsets);
        if (!leaf)
            return Verdict::mismatch;
        its.add(*leaf);
        at = next;
    }
    Verdict verdict = Verdict::match;
    for (qsizetype i = 0; i < trees.size(); ++i) {
        if (!trees[i].initHash)
            return Verdict::malformed;
        if (digestOf(hasher, trees[i].algorithm, init, withOffsets) != trees[i].initHash)
            verdict = worse(verdict, Verdict::mismatch);
        verdict = worse(verdict, compare(trees[i], built[i]));
    }
    return verdict;
}

Verdict checkTrees(const Source &source, const Hasher &hasher, const QCborArray &entries, const QString &algorithm,
                   const QList<std::pair<Box, qint64>> &top, bool besideHash)
{
    QList<Tree> trees;
    for (const QCborValue &entry : entries) {
        const auto tree = treeOf(entry, algorithm);
        if (!tree)
            return Verdict::malformed;
        trees.append(*tree);
    }
    const bool fragmented = std::any_of(top.begin(), top.end(), [](const auto &box) { return box.first.type == "moof"; });
    if (fragmented) {
        // Each leaf is told by the "merkle" box before its "moof", which must follow something.
        if (top.first().first.type == "moof")
            return Verdict::malformed;
        return checkFragments(source, hasher, trees, top, !besideHash);
    }
    QList<Box> mediaData;
    for (const auto &[box, position] : top) {
        if (box.type == "mdat")
            mediaData.append(box);
    }
    Verdict verdict = Verdict::match;
    for (const Tree &tree : std::as_const(trees))
        verdict = worse(verdict, checkMediaData(hasher, tree, mediaData));
    return verdict;
}

} // namespace

bool isHashLabel(const QString &label)
{
    const QString base = label.section(QStringLiteral("__"), 0, 0);
    return base == QLatin1String("c2pa.hash.bmff") || base == QLatin1String("c2pa.hash.bmff.v2")
        || base == QLatin1String("c2pa.hash.bmff.v3");
}

bool hashesOffsets(const QString &label)
{
    return label.section(QStringLiteral("__"), 0, 0) != QLatin1String("c2pa.hash.bmff");
}

Results checkHash(const Source &source, const QCborMap &assertion, const QString &claimAlgorithm, const QString &url,
                  bool offsetsHashed)
{
    Results results;
    const QString named = assertion.value(QLatin1String("alg")).toString();
    const QString algorithm = named.isEmpty() ? claimAlgorithm : named;
    const QCborValue hash = assertion.value(QLatin1String("hash"));
    const QCborValue merkle = assertion.value(QLatin1String("merkle"));
    const bool hasHash = hash.isByteArray();
    const bool hasMerkle = merkle.isArray() && !merkle.toArray().isEmpty();

    QList<Exclusion> exclusions;
    bool wellFormed = assertion.value(QLatin1String("exclusions")).isArray() && (hasHash || hasMerkle);
    for (const QCborValue &entry : assertion.value(QLatin1String("exclusions")).toArray()) {
        const auto exclusion = exclusionOf(entry);
        wellFormed = wellFormed && exclusion.has_value();
        if (exclusion)
            exclusions.append(*exclusion);
    }
    wellFormed = wellFormed && !exclusions.isEmpty();
    if (!wellFormed) {
        results.failure.append({QStringLiteral("assertion.bmffHash.malformed"), url, QStringLiteral("BMFF hash assertion malformed")});
        return results;
    }
    if (!std::all_of(exclusions.begin(), exclusions.end(), [&](const Exclusion &e) { return isRequired(e, hasHash && hasMerkle); }))
        results.informational.append({QStringLiteral("assertion.bmffHash.additionalExclusionsPresent"), url,
                                      QStringLiteral("the hash leaves out more boxes than it must")});
    if (!Crypto::Digest(algorithm).isValid()) {
        results.failure.append({QStringLiteral("algorithm.unsupported"), url, QStringLiteral("unsupported hash algorithm")});
        return results;
    }

    const Hasher hasher(source, exclusions);
    const IsoBoxes::Walk walk = IsoBoxes::walk(source.read, 0, source.size);
    // Bytes that aren't whole boxes can't be told apart from a change.
    Verdict verdict = walk.intact && !walk.boxes.isEmpty() ? Verdict::match : Verdict::mismatch;
    const QList<std::pair<Box, qint64>> top = positioned(walk.boxes);
    if (verdict == Verdict::match && hasHash && digestOf(hasher, algorithm, top, offsetsHashed) != hash.toByteArray())
        verdict = Verdict::mismatch;
    if (verdict == Verdict::match && hasMerkle)
        verdict = checkTrees(source, hasher, merkle.toArray(), algorithm, top, hasHash);

    switch (verdict) {
    case Verdict::match:
        results.success.append({QStringLiteral("assertion.bmffHash.match"), url, QStringLiteral("BMFF hash valid")});
        break;
    case Verdict::mismatch:
        results.failure.append({QStringLiteral("assertion.bmffHash.mismatch"), url, QStringLiteral("BMFF hash does not match")});
        break;
    case Verdict::malformed:
        results.failure.append({QStringLiteral("assertion.bmffHash.malformed"), url, QStringLiteral("BMFF hash assertion malformed")});
        break;
    }
    return results;
}

} // namespace C2PA::Bmff
