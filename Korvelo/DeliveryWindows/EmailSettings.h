#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Defaults;

// What the e-mail dialog hands over: recipients as typed, subject and body templates (with
// template variables), the size and quality of the attached JPEGs, whether the saved
// export job's watermark goes on them, whether each photo travels in its own e-mail, and
// whether it leaves from the saved account rather than the desktop's mail app. Kept as
// JSON data under "emailSettings" between uses.
struct EmailSettings
{
    QString to;
    QString subject = QStringLiteral("{folder}");
    QString body;
    int longEdge = 1600;
    double quality = 0.8;
    bool watermark = false;
    bool separate = false;
    bool fromAccount = false;

    bool operator==(const EmailSettings &) const = default;

    static inline const QString savedKey = QStringLiteral("emailSettings");

    // Each missing key takes its default and unknown keys are ignored, so records of
    // earlier versions still load; a value of the wrong type, or data that is no JSON
    // object, reads as none, since a damaged record should not half apply.
    static std::optional<EmailSettings> decode(const QByteArray &json);
    QByteArray encode() const;

    // The stored record, or all defaults when none can be read.
    static EmailSettings saved(const Defaults &settings);
    void save(Defaults &settings) const;
};
