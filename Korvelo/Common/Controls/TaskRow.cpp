#include "Korvelo/Common/Controls/TaskRow.h"

#include <QUuid>

QString TaskRow::runKey(const QString &kind)
{
    return kind + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
