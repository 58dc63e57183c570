#pragma once

// Photo Mechanic 6 preferences databases for tests, made with the real SQLite library
// (suites that include this link SQLite themselves).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace PM6Fixture {

inline QByteArray leb128(quint64 number)
{
    QByteArray bytes;
    do {
        quint8 byte = number & 0x7F;
        number >>= 7;
        if (number)
            byte |= 0x80;
        bytes.append(char(byte));
    } while (number);
    return bytes;
}

// The stored forms of a text, a one-byte value (1 false, 2 true, 128 + n a small number).
inline QByteArray textValue(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return QByteArray(1, 7) + leb128(quint64(utf8.size())) + utf8;
}

inline QByteArray byte(int value)
{
    return QByteArray(1, char(value));
}

inline QByteArray boolValue(bool value)
{
    return byte(value ? 2 : 1);
}

// An SQLite database; the connection stays open until the object goes, so a test can
// hold a transaction or an unmerged write-ahead log.
class Database
{
public:
    explicit Database(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
        exec("pragma synchronous=off"); // fixtures need no durability, and fsyncs are slow
    }
    ~Database() { sqlite3_close_v2(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }

    // Photo Mechanic's key-value table.
    void createTable() { exec("create table key_value (key text, value blob)"); }

    void insert(const std::optional<QString> &key, const std::optional<QByteArray> &value)
    {
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, "insert into key_value (key, value) values (?, ?)", -1, &statement, nullptr),
                  SQLITE_OK);
        const QByteArray keyBytes = key.value_or(QString()).toUtf8();
        if (key)
            sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_TRANSIENT);
        if (value)
            sqlite3_bind_blob(statement, 2, value->constData(), int(value->size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace PM6Fixture
