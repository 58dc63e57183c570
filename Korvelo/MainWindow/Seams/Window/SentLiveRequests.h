#pragma once

#include <QSet>
#include <QString>

// The shown sheet's photos sent as live requests, by standardised path: their cells carry
// a mark.
class SentLiveRequests
{
public:
    virtual ~SentLiveRequests() = default;

    virtual QSet<QString> &sentToLiveRequests() = 0;
};
