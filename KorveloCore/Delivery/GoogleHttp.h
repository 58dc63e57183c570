#pragma once

#include "Platform/Network/Http.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <chrono>

// Google's requests, made through Http, so a caller on any thread gets a future and needs
// no event loop of its own.
namespace GoogleHttp {

struct Reply
{
    int status = 0; // 0: no HTTP answer
    QByteArray body;
};

using Headers = Http::Headers;

// A transport failure (no network, the time limit) ends the future with
// GoogleAuth::Failure carrying the network's own words.
QFuture<Reply> get(const QUrl &url, const Headers &headers, std::chrono::seconds limit);
QFuture<Reply> post(const QUrl &url, const Headers &headers, const QByteArray &body, std::chrono::seconds limit);

} // namespace GoogleHttp
