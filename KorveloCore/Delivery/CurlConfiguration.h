#pragma once

#include <QString>

// The text curl reads with "-K -": its options one a line, values quoted. Every value
// that reaches curl this way (uploads and mail alike) passes through here, because a
// line break inside a value would end its line and let the rest of the value add curl
// options of anyone's choosing: another upload, an output file. Such a value is refused
// before anything runs.
class CurlConfiguration
{
public:
    // Adds `name = "value"`. Throws Uploader::Failure when the value holds a carriage
    // return, a line feed or a NUL; `what` names the value for that sentence ("the user
    // name or password"), which never quotes the value itself.
    void add(const QString &name, const QString &value, const QString &what);
    // Adds an option without a value.
    void add(const QString &option);

    // The configuration, every line ending in a line feed.
    const QString &text() const { return m_text; }

    // The value between double quotes, backslashes doubled and quotes escaped.
    static QString quoted(const QString &value);

private:
    QString m_text;
};
