#pragma once

#include "KorveloCore/Analysis/PeopleGrouper.h"

#include <QAbstractListModel>
#include <QList>

class PeopleModel;

// The tiles of the People grid: the people the window's model shows, in its order. The
// grid's heads and names are painted from it; a tile dragged carries the person's id as
// plain text, and plain text dropped on a tile asks whether the two are one person.
// Edits of a tile's name go to the model, which saves them.
//
// Main thread only.
class PeopleTiles : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PersonRole = Qt::UserRole + 1, PhotosRole };

    explicit PeopleTiles(PeopleModel &model, QObject *parent = nullptr);

    // Takes the model's people again; the grid is rebuilt only when its tiles changed.
    void refresh();
    const PeopleGrouper::Person &person(int row) const { return m_people.at(row); }
    int row(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    PeopleModel &m_model;
    QList<PeopleGrouper::Person> m_people;
    QList<int> m_counts;
};
