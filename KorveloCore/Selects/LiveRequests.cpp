#include "KorveloCore/Selects/LiveRequests.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DamagedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace LiveRequests {

namespace {

// "at" counts seconds from the start of 2001, UTC.
const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

struct Cached
{
    Store store;
    // The file was there but didn't read: it goes aside before the first save.
    bool damaged = false;
};

QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> stores;
    return stores;
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

std::optional<QStringList> textsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

QJsonObject encoded(const Request &request)
{
    QJsonObject object{{"id", request.id},
                       {"number", request.number},
                       {"at", double(epoch2001.msecsTo(request.at)) / 1000.0},
                       {"name", request.name},
                       {"photos", texts(request.photos)},
                       {"selects", texts(request.selects)}};
    if (request.preset)
        object.insert("preset", *request.preset);
    return object;
}

std::optional<Request> decodedRequest(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue number = object.value("number");
    const QJsonValue at = object.value("at");
    const QJsonValue preset = object.value("preset");
    const std::optional<QStringList> photos = textsOf(object.value("photos"));
    const std::optional<QStringList> selects = textsOf(object.value("selects"));
    const bool presetFits = preset.isUndefined() || preset.isString();
    if (!value.isObject() || !object.value("id").isString() || !number.isDouble() || !at.isDouble()
        || !std::isfinite(at.toDouble()) || std::abs(at.toDouble()) > 1e12 || !object.value("name").isString()
        || !presetFits || !photos || !selects)
        return std::nullopt;
    Request request{object.value("id").toString(), number.toInteger(),
                    epoch2001.addMSecs(qint64(at.toDouble() * 1000.0)), object.value("name").toString()};
    if (preset.isString())
        request.preset = preset.toString();
    request.photos = *photos;
    request.selects = *selects;
    return request;
}

std::optional<Store> decoded(const QByteArray &bytes)
{
    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    const std::optional<QStringList> batched = textsOf(top.value("batched"));
    if (!top.value("requests").isArray() || !batched)
        return std::nullopt;
    Store store;
    for (const QJsonValue &value : top.value("requests").toArray()) {
        const std::optional<Request> request = decodedRequest(value);
        if (!request)
            return std::nullopt;
        store.requests.append(*request);
    }
    store.batched = QSet<QString>(batched->cbegin(), batched->cend());
    return store;
}

QByteArray encoded(const Store &store)
{
    QJsonArray requests;
    for (const Request &request : store.requests)
        requests.append(encoded(request));
    const QStringList batched(store.batched.cbegin(), store.batched.cend());
    return QJsonDocument(QJsonObject{{"requests", requests}, {"batched", texts(batched)}}).toJson(QJsonDocument::Compact);
}

Cached &loaded(const QString &project)
{
    auto found = cache().find(project);
    if (found != cache().end())
        return *found;
    QFile stored(file(project));
    Cached entry;
    if (stored.open(QIODevice::ReadOnly)) {
        const std::optional<Store> store = decoded(stored.readAll());
        entry.store = store.value_or(Store());
        entry.damaged = !store;
    }
    return *cache().insert(project, entry);
}

} // namespace

QString Request::title() const
{
    const QString time = QLocale().toString(at.toLocalTime().time(), QStringLiteral("HH:mm"));
    return QString::asprintf("%02lld", static_cast<long long>(number)) + QStringLiteral(" \u00B7 ") + time
           + (name.isEmpty() ? QString() : u' ' + name);
}

QString folder()
{
    static const QString stores = AppPaths::support() + QStringLiteral("/Live requests");
    return stores;
}

QString file(const QString &project)
{
    const QByteArray digest = QCryptographicHash::hash(project.toUtf8(), QCryptographicHash::Sha256).left(6);
    return folder() + u'/' + QFileInfo(project).fileName() + u' ' + QString::fromLatin1(digest.toHex())
           + QStringLiteral(".json");
}

Store load(const QString &project)
{
    return loaded(project).store;
}

std::optional<QString> save(const QString &project, const Store &store)
{
    Cached &entry = loaded(project);
    entry.store = store;
    QDir().mkpath(folder());
    try {
        if (entry.damaged && QFileInfo::exists(file(project)))
            DamagedFile::setAside(file(project), file(project));
        entry.damaged = false;
        AtomicFile::write(file(project), encoded(store));
    } catch (const AtomicFile::Failure &failure) {
        return failure.sentence();
    }
    return std::nullopt;
}

void remove(const QString &project)
{
    cache().remove(project);
    QFile::remove(file(project));
}

QSet<QString> sent(const QString &project)
{
    QSet<QString> photos;
    for (const Request &request : load(project).requests)
        photos.unite(QSet<QString>(request.photos.cbegin(), request.photos.cend()));
    return photos;
}

QStringList unbatched(const QString &project)
{
    const Store store = load(project);
    QStringList waiting;
    QSet<QString> kept;
    for (const Request &request : store.requests) {
        for (const QString &photo : request.photos) {
            if (!store.batched.contains(photo) && !kept.contains(photo)) {
                kept.insert(photo);
                waiting.append(photo);
            }
        }
    }
    return waiting;
}

} // namespace LiveRequests
