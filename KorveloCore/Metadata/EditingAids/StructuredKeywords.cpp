/*
 * Turns keyword text into a tree and back, and edits or queries that tree. While reading, a stack
 * holds the path of the latest entry at each depth, so one pass over the lines is enough to find
 * the parent of each. Paths are positions, good only until the tree's order changes, whereas the
 * lookups and edits by id walk the whole tree. Those edits build a new tree and leave their
 * argument alone; insert is the one that changes the tree it is given.
 */
#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <QRegularExpression>

namespace StructuredKeywords {

namespace {

QStringList nonEmptyLines(const QString &text)
{
    // Every line end an editor may leave: LF, CR, CRLF, VT, FF, NEL, LS and PS.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|[\n\r\v\f\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineEnd, Qt::SkipEmptyParts);
}

int leadingTabs(const QString &line)
{
    int count = 0;
    while (count < line.size() && line.at(count) == QLatin1Char('\t'))
        ++count;
    return count;
}

bool isWrapped(const QString &text, QChar open, QChar close)
{
    // A lone "[" is too short and stays a plain keyword, while "[]" passes and gives a category
    // with an empty name.
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

KeywordNode entry(const QString &text)
{
    if (isWrapped(text, QLatin1Char('['), QLatin1Char(']')))
        return KeywordNode(text.mid(1, text.size() - 2), KeywordNode::Kind::Category);
    if (isWrapped(text, QLatin1Char('{'), QLatin1Char('}')))
        return KeywordNode(text.mid(1, text.size() - 2), KeywordNode::Kind::Synonym);
    return KeywordNode(text);
}

QString written(const KeywordNode &node)
{
    switch (node.kind) {
    case KeywordNode::Kind::Category:
        return QLatin1Char('[') + node.name + QLatin1Char(']');
    case KeywordNode::Kind::Synonym:
        return QLatin1Char('{') + node.name + QLatin1Char('}');
    case KeywordNode::Kind::Keyword:
        break;
    }
    return node.name;
}

} // namespace

Tree parse(const QString &text)
{
    Tree tree;
    QList<Path> stack; // the path of the latest entry at each depth
    for (const QString &line : nonEmptyLines(text)) {
        // Depth is counted on the raw line, before trimming can touch the tabs that carry it.
        const int depth = leadingTabs(line);
        const QString trimmed = UnicodeText::trimSpaces(line);
        if (trimmed.isEmpty())
            continue;
        // After "A" the stack holds one path, so a next line with three tabs gets level min(3, 1)
        // = 1 and becomes A's child. A line with one tab after that also gets level 1 and becomes
        // its sibling.
        const qsizetype level = std::min<qsizetype>(depth, stack.size());
        // Drops the paths at this depth and below, so later lines can't attach to a branch that
        // has ended.
        stack.resize(level);
        Path path;
        if (level == 0) {
            tree.append(entry(trimmed));
            path = {int(tree.size() - 1)};
        } else {
            path = stack.at(level - 1);
            // The new child is the last one, so its position is the count insert returns less one.
            path.append(int(insert(entry(trimmed), path, tree) - 1));
        }
        stack.append(path);
    }
    return tree;
}

QString serialize(const QList<KeywordNode> &nodes, int depth)
{
    QString text;
    for (const KeywordNode &node : nodes) {
        text += QString(depth, QLatin1Char('\t')) + written(node) + QLatin1Char('\n');
        text += serialize(node.children, depth + 1);
    }
    return text;
}

qsizetype insert(const KeywordNode &node, const Path &path, Tree &tree)
{
    Q_ASSERT(!path.isEmpty());
    KeywordNode *parent = &tree[path.front()];
    // The first position was used on the tree itself; the others each index the children of the
    // entry reached so far.
    for (qsizetype step = 1; step < path.size(); ++step)
        parent = &parent->children[path.at(step)];
    parent->children.append(node);
    return parent->children.size();
}

Choice choose(const QList<KeywordNode> &path)
{
    if (path.isEmpty())
        return {};
    const KeywordNode &chosen = path.back();
    // A category gives no keyword of its own and no hierarchy, only its synonyms, yet its name
    // still counts in the hierarchy of entries below it. For "[Places]" over "Paris" with the
    // synonym "{Lutetia}", choosing Paris gives the keywords Paris and Lutetia and the hierarchy
    // "Places|Paris".
    const bool isCategory = chosen.kind == KeywordNode::Kind::Category;
    Choice choice;
    if (!isCategory)
        choice.keywords.append(chosen.name);
    for (const KeywordNode &child : chosen.children) {
        if (child.kind == KeywordNode::Kind::Synonym)
            choice.keywords.append(child.name);
    }
    if (isCategory)
        return choice;
    QStringList names;
    for (const KeywordNode &node : path) {
        if (node.kind != KeywordNode::Kind::Synonym)
            names.append(node.name);
    }
    choice.hierarchy = names.join(QLatin1Char('|'));
    return choice;
}

std::optional<QList<KeywordNode>> pathTo(const QUuid &id, const Tree &tree)
{
    for (const KeywordNode &node : tree) {
        if (node.id == id)
            return QList<KeywordNode>{node};
        if (std::optional<QList<KeywordNode>> below = pathTo(id, node.children)) {
            // Each level puts its own entry in front as the recursion returns, which leaves the
            // top-level entry first and the found one last.
            below->prepend(node);
            return below;
        }
    }
    return std::nullopt;
}

Tree removing(const QUuid &id, const Tree &tree)
{
    Tree result;
    for (const KeywordNode &node : tree) {
        if (node.id == id)
            continue;
        KeywordNode kept = node;
        kept.children = removing(id, node.children);
        result.append(kept);
    }
    return result;
}

Tree adding(const KeywordNode &node, const QUuid &parent, const Tree &tree)
{
    Tree result = tree;
    for (KeywordNode &entry : result) {
        // The children are searched before the node is appended, so the search doesn't enter the
        // node just added, even if something in it has the parent's id.
        entry.children = adding(node, parent, entry.children);
        if (entry.id == parent)
            entry.children.append(node);
    }
    return result;
}

} // namespace StructuredKeywords
