#pragma once

#include "Platform/Errors/Error.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Defaults;

// Which IPTC fields a metadata panel shows, in which of its two columns, in which order,
// under which section headings and labels, and how many lines tall. Two panels have one
// each (Kind); a kind's layout is stored in the settings as JSON under "fieldLayout."
// and the kind's name, and the built-in standard layout applies when none is stored.
//
// A plain value; the static members read the settings and the lists below. Panels use
// layouts on the main thread; store() posts its notification on the calling thread.
struct FieldLayout
{
    struct Item
    {
        // A field id of the IPTC table or of its contact parts, or for a section heading
        // "group:" followed by the section's name.
        QString id;
        // What a section heading's id starts with.
        static const QString groupPrefix;
        // The label shown; none shows the field id. For a heading, its text.
        std::optional<QString> title;
        int column = 0; // 0 left, 1 right
        bool visible = true;
        // Height of the field's text box in lines; none leaves it to the panel.
        std::optional<int> rows;

        Item() = default;
        Item(QString id, std::optional<QString> title, int column, bool visible, std::optional<int> rows = std::nullopt);

        bool isGroup() const;

        // "title" and "rows" are written only when present.
        QJsonObject toJson() const;
        // "id", "column" and "visible" are required with their types; none otherwise.
        static std::optional<Item> fromJson(const QJsonValue &value);

        friend bool operator==(const Item &, const Item &) = default;
    };

    enum class Kind {
        Info,     // "info": the Info window, where photos' metadata is edited
        Template, // "template": the Template window
    };
    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString &text);
    // "fieldLayout." followed by the kind's name.
    static QString settingsKey(Kind kind);

    struct Section
    {
        QString name;
        QStringList fieldIds;
    };

    // The standard sections of the left and the right column.
    static const QList<Section> &standardLeft();
    static const QList<Section> &standardRight();
    // The Getty Images fields, hidden in the standard layout's "More Fields" section.
    static const QStringList &gettyFields();
    // "Hierarchical Keywords", hidden in the standard layout.
    static const QStringList &hiddenExtras();
    // Every field id the layouts know: the standard sections' fields in order, then the
    // Getty fields and the hidden extras (no section ids).
    static const QStringList &allFieldIDs();

    // Built anew on each call.
    static FieldLayout standard();
    // The stored layout of `kind`, completed, else the standard layout. Items that don't
    // decode are passed over (and kept in the settings by store()); when none decodes,
    // the standard layout applies.
    static FieldLayout current(Kind kind, const Defaults &settings);
    static FieldLayout current(Kind kind);
    // Stores `layout` under the kind's key, or with none removes the key (back to the
    // standard layout), then posts `changed`. Stored items that don't decode are carried
    // over behind the new ones, and a stored value that isn't JSON is kept aside, so a
    // save never loses what a newer or damaged settings file held.
    static void store(const std::optional<FieldLayout> &layout, Kind kind, Defaults &settings);
    static void store(const std::optional<FieldLayout> &layout, Kind kind);

    // "KorveloFieldLayoutChanged", posted with the kind's name under `changedKindKey`
    // ("kind") of the details.
    static const QString changed;
    static const QString changedKindKey;

    // ---- Import of Photo Mechanic layouts ----------------------------------------------

    // Photo Mechanic's names of fields whose ids differ here ("Byline" is
    // "Creator/Photographer").
    static const QHash<QString, QString> &pmAliases();
    // Photo Mechanic fields never reported as missing here: "Color Class", "Rating", "Tag".
    static const QSet<QString> &pmNotFields();

    struct PMLayout;
    // One layout element's XML to a completed layout; none when it does not parse or
    // has no "Field_<number>" children.
    static std::optional<PMLayout> fromPM(const QString &xml);
    // The XML of the element `name` in a file's text, written as XML or escaped inside
    // another document; none when not found.
    static std::optional<QString> list(const QString &name, const QString &text);

    struct PMXImport;
    // A .PMX file (a zip archive) that can't be read as one: unreadable, not an archive,
    // holding names that climb out of it, or entries too large to be a layout file.
    class PMXError : public Korvelo::Error
    {
    public:
        using Korvelo::Error::Error;
    };
    // The Info and Template layouts of a .PMX file, read in memory; an archive without
    // layouts gives two absent ones. Throws PMXError.
    static PMXImport readPMX(const QString &path);

    // ---- The layout ---------------------------------------------------------------------

    FieldLayout() = default;
    explicit FieldLayout(QList<Item> items);

    // Both columns' items in one list; within a column, list order is screen order.
    QList<Item> items;

    friend bool operator==(const FieldLayout &, const FieldLayout &) = default;

    QJsonObject toJson() const;

    // With every field of allFieldIDs() that is missing appended, hidden.
    FieldLayout completed() const;
    // The items whose column is `c`, in list order.
    QList<Item> column(int c) const;
    // The first item with `id`.
    std::optional<Item> item(const QString &id) const;
    // Keyboard focus order: visible fields (no headings) of column 0, then of column 1.
    QStringList tabOrder() const;

    // The changes below act on the first item with the id and do nothing for an id the
    // layout does not hold.
    void update(const QString &id, const std::function<void(Item &)> &change);
    // One place up (-1) or down (+1) within its column.
    void step(const QString &id, int delta);
    // Before the item `before` (taking its column) or, with none, to the end of column
    // `column`. Every copy of `id` is removed; the first one's values move.
    void move(const QString &id, const std::optional<QString> &before, int column);
    void toTop(const QString &id);
    void toBottom(const QString &id);
    void toOtherColumn(const QString &id);
};

struct FieldLayout::PMLayout
{
    FieldLayout layout;
    QStringList skipped; // visible fields that have no field here, in element order
};

struct FieldLayout::PMXImport
{
    std::optional<FieldLayout> info;
    std::optional<FieldLayout> templateLayout;
    QStringList skipped; // of both layouts, each once, sorted
};

size_t qHash(const FieldLayout::Item &item, size_t seed = 0);
