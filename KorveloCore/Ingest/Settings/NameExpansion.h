#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What file and folder naming asks of the template-variable engine and of the
// code-replacement table: the rename template's variable tokens, the aliases, date parts
// and IPTC fields of folder-name templates, and the expansion of codes. Naming only
// holds this seam, so tests can install fakes. Functions an installer leaves empty use
// the process's own Variables and CodeReplacements, except `variable`, which knows no
// variable until the variable engine's expansion for one file is installed here.
struct NameExpansion
{
    // The facts of one file that naming hands the variable engine; the engine's context
    // adds the rest (rating 0, colour class 0, untagged, the current colour classes,
    // index 1 of 1).
    struct Facts
    {
        QString path = {};
        QDateTime captureDate = {};
        QString make = {};
        QString model = {};
        QString serial = {};
        qint64 fileSize = 0;
        std::optional<QDateTime> modified = {};
        std::optional<QString> seqn = {};   // the stored sequence number's text
        QMap<QString, QString> iptc = {};  // IPTC values by variable name
        QString ingestSeq = {};
    };

    // The value of one variable token's text without its braces (name, ":" modifier, "|"
    // fallback); absent when the engine knows no value and the token has no fallback.
    std::function<std::optional<QString>(const QString &raw, const Facts &facts)> variable;
    // Code replacements over a text, without a photo.
    std::function<QString(const QString &text)> codes;
    // The canonical variable name of a lower-case alias ("iseq" gives "ingestseq").
    std::function<std::optional<QString>(const QString &alias)> canonical;
    // IPTC date variables ("iptctime", ...) and date-part variables ("year4", ...) of a
    // lower-case name for a date; absent for other names.
    std::function<std::optional<QString>(const QString &name, const QDateTime &date)> iptcDate;
    std::function<std::optional<QString>(const QString &name, const QDateTime &date)> dateParts;
    // The IPTC field a variable name stands for ("headline" gives "Headline").
    std::function<std::optional<QString>(const QString &name)> iptcField;

    // Safe from any thread.
    static std::shared_ptr<const NameExpansion> current();
    static void install(NameExpansion expansion);
};
