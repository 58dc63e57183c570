/*
 * Gives the keyword tree's entries their kind names, construction, equality and hash. Equality and
 * hash both descend through the children, so comparing or hashing one entry takes in its whole
 * subtree.
 */
#include "KorveloCore/Metadata/EditingAids/KeywordNode.h"

#include <QHashFunctions>

namespace {

struct KindName
{
    KeywordNode::Kind kind;
    QLatin1String text;
};

// Both conversions read this table, so a kind survives the trip to text and back. The comparison
// is exact: "Keyword" is not recognised.
constexpr KindName kindNames[] = {
    {KeywordNode::Kind::Keyword, QLatin1String("keyword")},
    {KeywordNode::Kind::Category, QLatin1String("category")},
    {KeywordNode::Kind::Synonym, QLatin1String("synonym")},
};

} // namespace

QString KeywordNode::toString(Kind kind)
{
    for (const KindName &entry : kindNames) {
        if (entry.kind == kind)
            return entry.text;
    }
    return {};
}

std::optional<KeywordNode::Kind> KeywordNode::kindFromString(const QString &text)
{
    for (const KindName &entry : kindNames) {
        if (entry.text == text)
            return entry.kind;
    }
    return std::nullopt;
}

// `id` is not set here, so its default initialiser draws a new one. Copying an entry keeps the id,
// and the copy compares equal.
KeywordNode::KeywordNode(QString name, Kind kind, QList<KeywordNode> children)
    : name(std::move(name))
    , kind(kind)
    , children(std::move(children))
{
}

std::optional<QList<KeywordNode>> KeywordNode::childList() const
{
    if (children.isEmpty())
        return std::nullopt;
    return children;
}

bool operator==(const KeywordNode &a, const KeywordNode &b)
{
    return a.id == b.id && a.name == b.name && a.kind == b.kind && a.children == b.children;
}

// Uses the same four fields as operator==, so equal entries hash alike; a field added to one must
// be considered in the other.
size_t qHash(const KeywordNode &node, size_t seed)
{
    return qHashMulti(seed, node.id, node.name, int(node.kind),
                      qHashRange(node.children.cbegin(), node.children.cend()));
}
