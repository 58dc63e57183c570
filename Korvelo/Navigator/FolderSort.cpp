/*
 * One table ties each sort to its stored text, its menu title and its button title, and its order
 * is the menu's order. The lookups scan it from the top, so a sort without a row is left out of
 * the menu and takes the first row's texts.
 */
#include "Korvelo/Navigator/FolderSort.h"

namespace {

struct Row {
    FolderSort sort;
    // Matched exactly, case included, by fromString, so renaming one turns a value stored earlier
    // into nameUp.
    const char *text;
    const char *menuTitle;
    const char *buttonTitle;
};

const Row rows[] = {
    {FolderSort::nameUp, "nameUp", "Name, A to Z", "▲ Name"},
    {FolderSort::nameDown, "nameDown", "Name, Z to A", "▼ Name"},
    {FolderSort::newest, "newest", "Date Modified, Newest First", "▼ Date"},
    {FolderSort::oldest, "oldest", "Date Modified, Oldest First", "▲ Date"},
};

const Row &rowOf(FolderSort sort)
{
    for (const Row &row : rows)
        if (row.sort == sort)
            return row;
    return rows[0];
}

} // namespace

namespace FolderSorts {

QList<FolderSort> all()
{
    QList<FolderSort> sorts;
    for (const Row &row : rows)
        sorts.append(row.sort);
    return sorts;
}

QString toString(FolderSort sort)
{
    return QString::fromLatin1(rowOf(sort).text);
}

FolderSort fromString(const QString &text)
{
    for (const Row &row : rows)
        if (text == QLatin1String(row.text))
            return row.sort;
    return FolderSort::nameUp;
}

QString menuTitle(FolderSort sort)
{
    return QString::fromUtf8(rowOf(sort).menuTitle);
}

QString buttonTitle(FolderSort sort)
{
    // The triangles lie outside Latin-1, so these bytes have to be read as UTF-8.
    return QString::fromUtf8(rowOf(sort).buttonTitle);
}

} // namespace FolderSorts
