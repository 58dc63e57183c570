#pragma once

#include "KorveloCore/Metadata/EditingAids/KeywordNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The keyword tree's text form ("StructuredKeywords_UTF-8.txt" and the files the keyword
// panel exports and imports) and what applying one entry means. One entry a line, depth
// given by leading tabs, categories as "[name]", synonyms as "{name}".
//
// Pure functions on their arguments; any thread.
namespace StructuredKeywords {

using Tree = QList<KeywordNode>;

// Positions from the top of the tree down to one entry.
using Path = QList<int>;

// What choosing an entry puts on photos: its keyword and its synonyms, and its place in
// the tree joined by "|" from the top (the hierarchical keyword Lightroom Classic reads).
struct Choice
{
    QStringList keywords;
    std::optional<QString> hierarchy;
    friend bool operator==(const Choice &, const Choice &) = default;
};

// Never fails: any text gives a tree. A line indented deeper than one level below the
// line before becomes that line's child; an indented first line is a top-level entry.
Tree parse(const QString &text);

// Each entry on its own line ending in a line feed, `depth` tabs before the top entries.
QString serialize(const QList<KeywordNode> &nodes, int depth = 0);

// Appends `node` to the children of the entry at `path` and gives its new number of
// children. `path` must lead to an entry of `tree`.
qsizetype insert(const KeywordNode &node, const Path &path, Tree &tree);

// `path` lists the entries from a top-level entry down to the chosen one, chosen last.
Choice choose(const QList<KeywordNode> &path);

// The entries from a top-level entry down to the one with `id`, depth first, the first
// found; none when no entry has it.
std::optional<QList<KeywordNode>> pathTo(const QUuid &id, const Tree &tree);

// `tree` without every entry with `id`, each with everything below it.
Tree removing(const QUuid &id, const Tree &tree);

// `tree` with `node` as the last child of every entry with `parent`; unchanged when none has it.
Tree adding(const KeywordNode &node, const QUuid &parent, const Tree &tree);

} // namespace StructuredKeywords
