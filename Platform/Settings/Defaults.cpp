/*
 * Keeps settings as a map of typed values in memory and mirrors them to one file. Reads look among
 * the stored values first, then among the registered defaults. Changes from setValue(), remove()
 * and restore() pass through store(), which edits the map under m_mutex, marks it dirty, has
 * scheduleWrite() queue a sync() and announces the key. sync() encodes the whole map and writes it
 * out. A store in memory only, or one whose file could not be read or its damaged copy kept, takes
 * changes the same way but writes nothing.
 */
#include "Platform/Settings/Defaults.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DamagedFile.h"
#include "Platform/Settings/DefaultsCoding.h"
#include "Platform/Errors/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace {

// The type must match exactly and nothing is converted: the text "1" asked for as a bool gives
// none, not true.
template<typename T>
std::optional<T> ifType(const QVariant &value, QMetaType::Type type)
{
    if (value.typeId() != type)
        return std::nullopt;
    return value.value<T>();
}

} // namespace

Defaults &Defaults::standard()
{
    static Defaults store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/Korvelo/Defaults.json"));
    return store;
}

Defaults::Defaults(QObject *parent)
    : QObject(parent)
    , m_persistence(Persistence::Memory)
{
}

Defaults::Defaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(QFileInfo(filePath).absoluteFilePath())
    , m_persistence(Persistence::File)
{
    // With one thread, queued writes run one after another, away from the thread that made the
    // change.
    m_writer.setMaxThreadCount(1);
    load();
}

Defaults::~Defaults()
{
    // Queued writes use this object, so they finish first; the sync() after them saves what is
    // still dirty, such as changes whose last write failed.
    m_writer.waitForDone();
    sync();
}

void Defaults::load()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // exists() follows links, so a link whose target is missing looks absent too. isSymLink()
        // tells it from a first use, and the store then refuses to write.
        if (!QFileInfo::exists(m_filePath) && !QFileInfo(m_filePath).isSymLink())
            return; // first use: the file appears with the first change
        qCWarning(lcPlatform) << "Can't read the settings file" << m_filePath << file.errorString()
                              << "- changes in this run will not be saved";
        // Makes scheduleWrite() and sync() return at once, so a file that could not be read is not
        // replaced by a map that lacks its entries.
        m_persistence = Persistence::Refused;
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so without this check a read cut short
    // would be decoded as if it were the whole file.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcPlatform) << "Can't read the settings file" << m_filePath << file.errorString()
                              << "- changes in this run will not be saved";
        m_persistence = Persistence::Refused;
        return;
    }
    DefaultsCoding::Decoded decoded = DefaultsCoding::decode(bytes);
    m_values = decoded.values;
    if (decoded.damaged)
        keepDamagedFile(bytes);
}

// Saves the damaged bytes under a name of their own before anything rewrites the file;
// when that fails the file is left as it is and this run's changes stay in memory.
void Defaults::keepDamagedFile(const QByteArray &bytes)
{
    // The random part of the name keeps two processes from writing the same temporary file.
    const QString temporary = QFileInfo(m_filePath).absolutePath() + QStringLiteral("/.kv-damaged-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        AtomicFile::write(temporary, bytes);
    } catch (const AtomicFile::Failure &failure) {
        qCWarning(lcPlatform) << "The settings file" << m_filePath << "is damaged and no copy of it could be kept:"
                              << failure.what() << "- changes in this run will not be saved";
        m_persistence = Persistence::Refused;
        return;
    }
    try {
        const QString copy = DamagedFile::setAside(temporary, m_filePath);
        qCWarning(lcPlatform) << "The settings file" << m_filePath << "is damaged; the entries that could be read"
                              << "are kept, and the damaged file is saved as" << copy;
        // sync() writes nothing unless the map is dirty. With the copy kept, the readable entries
        // may now replace the damaged file.
        m_dirty = true;
        sync();
        return;
    } catch (const AtomicFile::Failure &failure) {
        qCWarning(lcPlatform) << "Can't keep a copy of the damaged settings file" << m_filePath << ":"
                              << failure.what() << "- changes in this run will not be saved";
    }
    QFile::remove(temporary);
    m_persistence = Persistence::Refused;
}

QVariant Defaults::value(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    auto stored = m_values.constFind(key);
    if (stored != m_values.cend())
        return *stored;
    // A key neither stored nor registered gives an invalid QVariant, which ifType() turns into
    // none.
    return m_registered.value(key);
}

bool Defaults::contains(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    // Registered defaults don't count, so value() may well answer for a key reported as missing
    // here.
    return m_values.contains(key);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    // An invalid value removes the key, after which value() falls back to its registered default.
    if (!value.isValid()) {
        store(key, std::nullopt);
        return;
    }
    std::optional<QVariant> canonical = DefaultsCoding::canonical(value);
    if (!canonical) {
        qCWarning(lcPlatform) << "Not storing the setting" << key << ": a value of type" << value.typeName()
                              << "can't be kept in the settings file";
        return;
    }
    store(key, canonical);
}

void Defaults::remove(const QString &key)
{
    store(key, std::nullopt);
}

void Defaults::store(const QString &key, std::optional<QVariant> value)
{
    {
        std::scoped_lock lock(m_mutex);
        auto stored = m_values.find(key);
        const bool present = stored != m_values.end();
        if (!value && !present)
            return;
        // Setting a value that is already there neither queues a write nor announces a change.
        if (value && present && DefaultsCoding::identical(*stored, *value))
            return;
        if (value)
            m_values.insert(key, *value);
        else
            m_values.erase(stored);
        m_dirty = true;
    }
    // Both steps wait until the lock is released: scheduleWrite() takes it itself, and slots may
    // read the store.
    scheduleWrite();
    emit changed(key);
}

QVariantMap Defaults::snapshot() const
{
    // A map of its own, copied under the lock: a copy sharing the store's would let the
    // next change edit in place what the caller read (see sync()).
    std::scoped_lock lock(m_mutex);
    QVariantMap copy = m_values;
    copy.detach();
    return copy;
}

void Defaults::restore(const QVariantMap &snapshot)
{
    // The snapshot's keys are joined by those stored only now, which get removed. With a and b in
    // the snapshot and b and c in the store, a is put back, b is set to its old value and c goes.
    QStringList keys = snapshot.keys();
    {
        std::scoped_lock lock(m_mutex);
        for (auto stored = m_values.cbegin(); stored != m_values.cend(); ++stored)
            if (!snapshot.contains(stored.key()))
                keys.append(stored.key());
    }
    // Key by key through store(), so unchanged values stay unannounced and the file is
    // written once for the lot.
    for (const QString &key : keys)
        store(key, snapshot.contains(key) ? std::optional(snapshot.value(key)) : std::nullopt);
}

void Defaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap canonical;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (std::optional<QVariant> value = DefaultsCoding::canonical(it.value()))
            canonical.insert(it.key(), *value);
        else
            qCWarning(lcPlatform) << "Ignoring the default for" << it.key() << ": a value of type"
                                  << it.value().typeName() << "can't be kept in the settings";
    }
    std::scoped_lock lock(m_mutex);
    // A later default for the same key replaces the earlier one. The map is not marked dirty and
    // nothing is announced: sync() encodes m_values alone, so defaults stay out of the file.
    m_registered.insert(canonical);
}

std::optional<bool> Defaults::boolValue(const QString &key) const
{
    return ifType<bool>(value(key), QMetaType::Bool);
}

std::optional<qint64> Defaults::integerValue(const QString &key) const
{
    return ifType<qint64>(value(key), QMetaType::LongLong);
}

std::optional<double> Defaults::doubleValue(const QString &key) const
{
    const QVariant stored = value(key);
    // A whole number also counts as a double: a stored 3 reads as 3.0. Beyond 2^53 the result may
    // be rounded.
    if (stored.typeId() == QMetaType::LongLong)
        return double(stored.toLongLong());
    return ifType<double>(stored, QMetaType::Double);
}

std::optional<QString> Defaults::stringValue(const QString &key) const
{
    return ifType<QString>(value(key), QMetaType::QString);
}

std::optional<QByteArray> Defaults::dataValue(const QString &key) const
{
    return ifType<QByteArray>(value(key), QMetaType::QByteArray);
}

std::optional<QDateTime> Defaults::dateValue(const QString &key) const
{
    return ifType<QDateTime>(value(key), QMetaType::QDateTime);
}

std::optional<QVariantList> Defaults::arrayValue(const QString &key) const
{
    return ifType<QVariantList>(value(key), QMetaType::QVariantList);
}

std::optional<QStringList> Defaults::stringListValue(const QString &key) const
{
    std::optional<QVariantList> list = arrayValue(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    strings.reserve(list->size());
    for (const QVariant &element : *list) {
        // One element of another type rejects the whole list: "a", 2, "b" gives none here, while
        // stringsIn() skips the 2 and returns "a" and "b".
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

QStringList Defaults::stringsIn(const QString &key) const
{
    QStringList strings;
    for (const QVariant &element : arrayValue(key).value_or(QVariantList())) {
        if (element.typeId() == QMetaType::QString)
            strings.append(element.toString());
    }
    return strings;
}

std::optional<QVariantMap> Defaults::dictionaryValue(const QString &key) const
{
    return ifType<QVariantMap>(value(key), QMetaType::QVariantMap);
}

// Copies the stored value under a new name and leaves the original in place. A key with only a
// registered default has nothing to keep, and the result is then empty.
QString Defaults::keepAside(const QString &key)
{
    QString aside;
    {
        std::scoped_lock lock(m_mutex);
        const auto stored = m_values.constFind(key);
        if (stored == m_values.cend())
            return {};
        const QVariant kept = *stored;
        const QString dated = key + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        aside = dated;
        // Names are exact to the second, so another copy within the same second gets "-1", the
        // next one "-2".
        for (int attempt = 1; m_values.contains(aside); ++attempt)
            aside = dated + QLatin1Char('-') + QString::number(attempt);
        m_values.insert(aside, kept);
        m_dirty = true;
    }
    qCWarning(lcPlatform) << "The setting" << key << "could not be read whole; it is kept as" << aside;
    scheduleWrite();
    emit changed(aside);
    return aside;
}

void Defaults::scheduleWrite()
{
    if (m_persistence != Persistence::File)
        return;
    {
        std::scoped_lock lock(m_mutex);
        if (m_writeScheduled)
            return;
        // Until sync() clears this flag, further changes join the write already queued, so a burst
        // of ten can cost a single write.
        m_writeScheduled = true;
    }
    m_writer.start([this] { sync(); });
}

void Defaults::sync()
{
    if (m_persistence != Persistence::File)
        return;
    // Held until the file is written, so that of two overlapping calls the older encoding can't
    // land last. It is taken before m_mutex, which is held only for the encoding and leaves
    // readers free during the disk work.
    std::scoped_lock writeLock(m_writeMutex);
    QByteArray encoded;
    {
        // Encoded under the lock, not from a copy: a copy shares the values with the store,
        // and once dropped here the next change would edit them in place, unordered after
        // this thread's reads (Qt checks a shared copy's count with a relaxed read).
        std::scoped_lock lock(m_mutex);
        // Both flags are cleared in the same locked step as the encoding: a change made after it
        // marks the map again and queues a write of its own.
        m_writeScheduled = false;
        if (!m_dirty)
            return;
        m_dirty = false;
        encoded = DefaultsCoding::encode(m_values);
    }
    try {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        AtomicFile::write(m_filePath, encoded);
    } catch (const AtomicFile::Failure &failure) {
        qCWarning(lcPlatform) << "Settings not saved:" << failure.what();
        std::scoped_lock lock(m_mutex);
        // The changes are still unsaved, but no retry is queued: they go out with the next
        // change's write or the destructor's sync().
        m_dirty = true;
    }
}
