#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// One posted notification, handed to every observer of its name.
struct Notification
{
    QString name;
    // Who posted it, for observers that care; null when none was given or it has since
    // been destroyed.
    QPointer<QObject> sender;
    QVariantMap userInfo;
};
