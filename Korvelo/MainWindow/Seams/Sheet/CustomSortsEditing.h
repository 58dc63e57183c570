#pragma once

#include <QList>

struct CustomSort;

// Takes the user's edited custom sorts in: stores them and re-sorts a sheet sorted by one.
class CustomSortsEditing
{
public:
    virtual ~CustomSortsEditing() = default;
    virtual void customSortsEdited(const QList<CustomSort> &sorts) = 0;
};
