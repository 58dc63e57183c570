#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The user's settings: a typed key-value store kept in one JSON file. Values keep their
// type across a save and reload (see DefaultsCoding.h), because callers act on "absent
// or not a Boolean" and on the wrong shape of a stored list.
//
// Thread safety: every member may be called from any thread. Changes are written to the
// file shortly after they are made, on a background thread that coalesces bursts; sync()
// writes at once (tests, quitting). A file that can't be read or decoded is never
// replaced wholesale without a trace: the entries that decode are kept, and a copy of the
// damaged file stays beside it ("Defaults.json.damaged-<time>").
class Defaults : public QObject
{
    Q_OBJECT

public:
    // The process-wide store, $XDG_CONFIG_HOME/Korvelo/Defaults.json, created on the
    // first write.
    static Defaults &standard();

    // A store that lives in memory only.
    explicit Defaults(QObject *parent = nullptr);
    // A store kept in `filePath`, read now.
    explicit Defaults(const QString &filePath, QObject *parent = nullptr);
    // Writes what is pending.
    ~Defaults() override;

    // Empty for a store in memory.
    QString filePath() const { return m_filePath; }

    // The stored value, else the registered default, else an invalid QVariant. Values
    // come back as bool, qint64, double, QString, QByteArray, QDateTime (UTC),
    // QVariantList or QVariantMap.
    QVariant value(const QString &key) const;
    // Whether a value is stored (registered defaults do not count).
    bool contains(const QString &key) const;
    // Stores `value`; an invalid QVariant removes the key. A type the store can't keep
    // (see DefaultsCoding::canonical) is refused with a warning.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Values that value() gives for keys with nothing stored; never written to the file.
    void registerDefaults(const QVariantMap &defaults);

    // value() when it has the type asked for, else nullopt.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    // An integer counts as a double too.
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;
    std::optional<QDateTime> dateValue(const QString &key) const;
    std::optional<QVariantList> arrayValue(const QString &key) const;
    // A list whose every element is a string, else nullopt.
    std::optional<QStringList> stringListValue(const QString &key) const;
    // The strings of a stored list, its other elements left out; empty when the value is
    // not a list. For lists that are written back after a change: one damaged element
    // must not make every other one read as gone.
    QStringList stringsIn(const QString &key) const;
    std::optional<QVariantMap> dictionaryValue(const QString &key) const;

    // Every stored value (registered defaults left out), to put back with restore(). Runs
    // that change many settings keep one, so a run cut short leaves the user's settings as
    // they were.
    QVariantMap snapshot() const;
    // Makes the stored values exactly `snapshot`: keys it lacks are removed, its values
    // stored with their types. Each key that changes is announced (changed()).
    void restore(const QVariantMap &snapshot);

    // Copies the value stored under `key` to "<key>.damaged-<yyyyMMddTHHmmssZ>" (with "-1",
    // "-2"... when taken), for a value its reader could not read whole and a writer is
    // about to replace: what the reader skipped stays in the file for the user to recover.
    // Returns the new key; empty when nothing is stored under `key`.
    QString keepAside(const QString &key);

    // Writes pending changes now, on the calling thread. A failed write is logged and
    // retried by the next sync.
    void sync();

signals:
    // A stored value changed or was removed. Emitted on the thread that made the change,
    // after the store's lock is released, so handlers may read and write the store.
    void changed(const QString &key);

private:
    enum class Persistence {
        Memory,  // never written
        File,    // written to m_filePath
        Refused, // the file could not be read or its damage could not be saved aside
    };

    void load();
    void keepDamagedFile(const QByteArray &bytes);
    void store(const QString &key, std::optional<QVariant> value);
    void scheduleWrite();

    const QString m_filePath;
    Persistence m_persistence;

    mutable std::mutex m_mutex; // guards the members below
    QVariantMap m_values;
    QVariantMap m_registered;
    bool m_dirty = false;
    bool m_writeScheduled = false;

    std::mutex m_writeMutex; // held while writing the file, so writes land in order
    QThreadPool m_writer;    // one thread: coalesced background writes
};
