#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QStringList>

// The clients of each shoot, in the shoots' order.
inline QStringList clientsOf(const QList<Project::Shoot> &shoots)
{
    QStringList clients;
    for (const Project::Shoot &shoot : shoots)
        clients.append(shoot.clients);
    return clients;
}
