#pragma once

#include "KorveloCore/Ingest/Settings/NameExpansion.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The user's file-name pattern for ingest copies: literal text and tokens in braces
// ("{date:yyyyMMdd}", "{seq:4}", any template variable). Renders the new base name (no
// extension) of each shot. An immutable value; rendering is safe from any thread.
class RenameTemplate
{
public:
    struct Literal
    {
        QString text;
        bool operator==(const Literal &) const = default;
    };
    struct Token
    {
        QString name; // lower-cased
        std::optional<QString> argument = {};
        QString raw = {}; // the whole text between the braces, as typed
        bool operator==(const Token &) const = default;
    };
    using Part = std::variant<Literal, Token>;

    explicit RenameTemplate(QString text = {});

    const QString &text() const { return m_text; }
    QList<Part> parts() const;
    bool isEmpty() const;
    bool usesSeq() const;
    // The stored sequence number, which the variable engine supplies.
    bool usesSeqn() const;
    // Each token neither the template nor the variable engine resolves, as "{raw}", in
    // template order with repeats.
    QStringList unknownTokens() const;

    // `seq` is the shot's running number; `ingestSeq` absent uses `seq` as "%04d";
    // `iptc` holds IPTC values by variable name.
    QString render(const SourceFile &file, int seq, const QString &job, const std::optional<QString> &seqn,
                   const std::optional<QString> &ingestSeq, const QMap<QString, QString> &iptc) const;

    // Makes a text safe as one file or folder name: no "/", ":", "\" or control
    // characters, no "--", no "-", "." or space at either end; spaces become "-" unless
    // kept.
    static QString clean(const QString &text, bool keepSpaces);

    // The token menu, in order.
    static const QStringList &tokens();
    // The names the template resolves itself.
    static const QStringList &known();
    // Settings key (Boolean; unset reads as off).
    static QString keepSpacesKey();
    // The sample file against which a token is tried to see whether the variable engine
    // knows it; its capture date is the moment of first use.
    static const NameExpansion::Facts &probe();

private:
    QString m_text;
};
