#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The markup of an XMP packet's text as an XML reader sees it: its elements, and the
// namespace that a prefix stands for at any place, by the declarations in scope there (a
// declaration holds from its own start tag to the element's end tag, unless an element
// inside binds the prefix anew). Writers give the same prefix different namespaces in
// different places and the same namespace different prefixes, so a property is only
// known by the namespace its prefix stands for where it is written.
//
// The scan forgives what a parser refuses, so that pieces of packets get scopes too: an
// end tag without its start tag is passed over, and an element never closed runs to the
// end of the text. Pure; any thread.
class XmpMarkup
{
public:
    // A tag, [begin, end) in the text, end just after its ">".
    struct Tag
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        QString name;         // the qualified name as written
        bool closing = false; // an end tag
        bool empty = false;   // an empty-element tag ("/>")
        friend bool operator==(const Tag &, const Tag &) = default;
    };

    // The first start, end or empty-element tag at or after `from`; comments, processing
    // instructions, CDATA sections and declarations are stepped over. None when no tag
    // follows or the next one never closes.
    static std::optional<Tag> nextTag(QStringView text, qsizetype from);

    // A start tag's namespace declarations (prefix, URI) in their order.
    using Declarations = QList<std::pair<QString, QString>>;
    static Declarations declarationsOf(QStringView tag);

    // The prefix and the local name of a qualified name; no prefix when it has no colon.
    static QString prefixOf(QStringView qualifiedName);
    static QString localNameOf(QStringView qualifiedName);

    struct Element
    {
        Tag start;
        qsizetype end = 0;     // just after its end tag; the start tag's end when it is empty
        qsizetype parent = -1; // index in elements(); -1 at the top
        Declarations declared; // on its own start tag
        friend bool operator==(const Element &, const Element &) = default;
    };

    explicit XmpMarkup(QStringView text);

    // The markup of `editedText`, made from this one's text by replacing `removed`
    // characters at `at` with `inserted` ones. An edit inside one start tag that leaves its
    // name and its end as they were (an attribute changed, added or removed) only moves
    // the positions after it and reads that tag's declarations again: a packet's fields
    // are edited one after another, and each edit would otherwise scan the whole text
    // anew. Any other edit is scanned anew.
    XmpMarkup edited(QStringView editedText, qsizetype at, qsizetype removed, qsizetype inserted) const;

    // In the order of their start tags.
    const QList<Element> &elements() const { return m_elements; }

    // The namespace `prefix` stands for at `position` (in a start tag: with that tag's own
    // declarations); none when no declaration in scope binds it. "xml" is always bound.
    std::optional<QString> uri(const QString &prefix, qsizetype position) const;
    // Whether an element inside the one whose start tag holds `position` declares
    // `prefix` anew.
    bool isRedeclaredWithin(const QString &prefix, qsizetype position) const;
    // The namespace of an element's name.
    std::optional<QString> namespaceOf(const Element &element) const;
    // Whether the element is `localName` in the namespace `namespaceUri`.
    bool is(const Element &element, QStringView localName, const QString &namespaceUri) const;

private:
    // The innermost element whose extent holds `position`; -1 outside them all.
    qsizetype innermostAt(qsizetype position) const;

    QList<Element> m_elements;
};
