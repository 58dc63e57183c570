#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Korvelo {

// Base of every failure the program throws. what() is the sentence the user reads, so a
// catch site can show it as it is.
class Error : public std::exception
{
public:
    explicit Error(QString sentence)
        : m_sentence(std::move(sentence))
        , m_utf8(m_sentence.toUtf8())
    {
    }

    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &sentence() const noexcept { return m_sentence; }

private:
    QString m_sentence;
    QByteArray m_utf8;
};

} // namespace Korvelo
