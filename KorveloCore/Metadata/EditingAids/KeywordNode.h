#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of the user's keyword tree: a keyword, a category that only groups entries,
// or a synonym applied together with its parent keyword. A plain value; any thread.
struct KeywordNode
{
    enum class Kind {
        Keyword,  // "keyword": applied to photos
        Category, // "category": a heading, never applied itself
        Synonym,  // "synonym": another word for its parent keyword
    };

    static QString toString(Kind kind);
    // None for any other text.
    static std::optional<Kind> kindFromString(const QString &text);

    KeywordNode() = default;
    // A new random identity with the given values.
    explicit KeywordNode(QString name, Kind kind = Kind::Keyword, QList<KeywordNode> children = {});

    // Identity within the running program (outline views, finding a clicked entry); never
    // stored, so every read of the file gives new identities.
    QUuid id = QUuid::createUuid();
    QString name;
    Kind kind = Kind::Keyword;
    QList<KeywordNode> children;

    // The children, or none for a leaf, so an outline shows no disclosure triangle.
    std::optional<QList<KeywordNode>> childList() const;

    // Over all four fields: two entries with the same text but different identities differ.
    friend bool operator==(const KeywordNode &a, const KeywordNode &b);
};

size_t qHash(const KeywordNode &node, size_t seed = 0);
