#include "Platform/ReverseGeocoder.h"

#include "Platform/LazyModule.h"
#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace ReverseGeocoder {

namespace {

// Nominatim's usage policy asks every program to name itself.
QByteArray userAgent()
{
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Korvelo")
                                                                        : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
}

} // namespace

std::optional<Place> lookUp(double latitude, double longitude, const QString &server)
{
    // geocode-glib refuses positions off the globe with a critical warning rather than an
    // error; none is the same answer the server would give.
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180))
        return std::nullopt;
    // Asked in the desktop-services module, loaded on the first question.
    static const auto place = LazyModule::function<std::optional<Place>(double, double, const QString &, const QByteArray &)>(
        "korvelo-desktop-services", "korveloLookUpPlace");
    return place ? place(latitude, longitude, server, userAgent()) : std::nullopt;
}

void lookUpLater(double latitude, double longitude, Answered answered, const QString &server)
{
    QThreadPool::globalInstance()->start([latitude, longitude, answered = std::move(answered), server] {
        const std::optional<Place> place = lookUp(latitude, longitude, server);
        MainThread::post([answered, place] { answered(place); });
    });
}

} // namespace ReverseGeocoder
