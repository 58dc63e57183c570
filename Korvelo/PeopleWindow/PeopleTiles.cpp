/*
 * Keeps copies of the people the window's model shows, with their photo counts, as a flat list
 * that a Qt view can draw, edit and drag. refresh() alone fills m_people and m_counts, together,
 * so one row number fits both. Writes leave these copies as they are: a new name or a merge
 * question goes to the PeopleModel, and shows here after a later refresh().
 */
#include "Korvelo/PeopleWindow/PeopleTiles.h"

#include "Korvelo/PeopleWindow/PeopleModel.h"

#include <QMimeData>
#include <QTimer>

namespace {

const QString plainText = QStringLiteral("text/plain");

// Order matters too, and lists of different lengths are unequal, since std::equal gets both ends.
bool sameTiles(const QList<PeopleGrouper::Person> &a, const QList<PeopleGrouper::Person> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const PeopleGrouper::Person &x, const PeopleGrouper::Person &y) {
                          return x.id == y.id && x.name == y.name && x.faces == y.faces;
                      });
}

} // namespace

PeopleTiles::PeopleTiles(PeopleModel &model, QObject *parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    refresh();
}

// Compares before it resets, because a reset makes the view drop an open name field and lay out
// its tiles anew. Counts are compared separately, as one can change while the person stays the
// same.
void PeopleTiles::refresh()
{
    QList<PeopleGrouper::Person> people = m_model.shown();
    QList<int> counts;
    for (const PeopleGrouper::Person &person : people)
        counts.append(m_model.count(person));
    if (sameTiles(people, m_people) && counts == m_counts)
        return;
    beginResetModel();
    m_people = std::move(people);
    m_counts = std::move(counts);
    endResetModel();
}

int PeopleTiles::row(const QString &id) const
{
    for (int row = 0; row < int(m_people.size()); ++row)
        if (m_people[row].id == id)
            return row;
    return -1;
}

// A tile has no children, so a valid parent has no rows.
int PeopleTiles::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant PeopleTiles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_people.size()))
        return {};
    const PeopleGrouper::Person &person = m_people[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return person.name.value_or(QString());
    case Qt::AccessibleTextRole:
        return person.name.value_or(QStringLiteral("Unnamed person"));
    case Qt::ToolTipRole:
        return QStringLiteral("Click for every photo of them. Drag onto another head if they're the same person.");
    case PersonRole:
        return person.id;
    case PhotosRole:
        return m_counts[index.row()];
    default:
        return {};
    }
}

bool PeopleTiles::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    m_model.setName(m_people[index.row()], value.toString());
    return true;
}

Qt::ItemFlags PeopleTiles::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// After a move the view would clear or remove what was dragged; a copy leaves the tile alone.
Qt::DropActions PeopleTiles::supportedDropActions() const
{
    return Qt::CopyAction;
}

QStringList PeopleTiles::mimeTypes() const
{
    return {plainText};
}

QMimeData *PeopleTiles::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The caller takes ownership of this object.
    auto *data = new QMimeData;
    data->setText(m_people.value(indexes.first().row()).id);
    return data;
}

// A valid parent means the drop is on a tile; beside the tiles it is invalid and the drop is
// refused.
bool PeopleTiles::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent) const
{
    return parent.isValid() && data->hasFormat(plainText);
}

bool PeopleTiles::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                               const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Both ids are copied now: when the timer fires, a refresh may already have replaced m_people.
    const QString dropped = data->text();
    const QString target = m_people[parent.row()].id;
    if (dropped == target)
        return true;
    // Asked once the drag has ended: a question inside the drop would hold the drag open.
    QTimer::singleShot(0, &m_model, [model = &m_model, dropped, target] { model->setMergeAsk(std::pair(dropped, target)); });
    return true;
}
