#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for the strings tests compare: the text in quotes, not its
// bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
