#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include "KorveloCore/Support/RawValues.h"

namespace Provenance {

namespace {

constexpr RawValues<State, 6> stateTexts({{
    {State::none, u"none"},
    {State::trusted, u"trusted"},
    {State::interim, u"interim"},
    {State::untrusted, u"untrusted"},
    {State::invalid, u"invalid"},
    {State::unreadable, u"unreadable"},
}});

const QString earlierStep = QStringLiteral("an earlier step: ");

bool isUntrustedSigner(const QString &problem)
{
    return problem.startsWith(QLatin1String("signingCredential.untrusted"))
        || problem.startsWith(QLatin1String("timeStamp.untrusted"));
}

QString orDefault(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// The problem a broken report is summed up by: the first that says more than an unknown
// signer.
QString firstBreakage(const QStringList &problems)
{
    for (const QString &problem : problems) {
        if (!isUntrustedSigner(problem))
            return problem;
    }
    return problems.value(0);
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString phrase(const QString &problem)
{
    if (containsAny(problem, {"dataHash", "boxesHash", "bmffHash", "hash.mismatch"}))
        return QStringLiteral("the picture was changed after it was signed");
    if (problem.contains(QLatin1String("claimSignature")))
        return QStringLiteral("the signature doesn't match what was signed");
    if (problem.contains(QLatin1String("expired")))
        return QStringLiteral("the signing certificate had expired");
    if (problem.contains(QLatin1String("revoked")))
        return QStringLiteral("the signing certificate was revoked");
    if (problem.contains(QLatin1String("hashedURI")))
        return QStringLiteral("part of the record was changed after it was signed");
    if (problem.contains(QLatin1String("missing")))
        return QStringLiteral("part of the record is missing");
    if (problem.isEmpty())
        return QStringLiteral("the file changed after it was signed");
    const QStringList pieces = problem.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? problem : pieces.first();
}

} // namespace

QString toString(State state)
{
    return stateTexts.toString(state);
}

std::optional<State> fromString(QStringView text)
{
    return stateTexts.fromString(text);
}

Report::Report(State state)
    : state(state)
{
}

QString Report::summary() const
{
    switch (state) {
    case State::none:
        if (prerelease)
            return QStringLiteral("No Content Credentials that can be checked: the file carries a pre-release manifest");
        if (!remoteManifest.isEmpty())
            return QStringLiteral("No Content Credentials in the file: it points to credentials kept at ") + remoteManifest
                + QStringLiteral(" (not fetched)");
        return QStringLiteral("No Content Credentials");
    case State::trusted:
        return QStringLiteral("Content Credentials: signed by ") + orDefault(signer, QStringLiteral("a trusted signer"));
    case State::interim:
        return QStringLiteral("Content Credentials: signed by ") + orDefault(signer, QStringLiteral("a signer"))
            + QStringLiteral(", on C2PA's older interim list");
    case State::untrusted:
        return QStringLiteral("Content Credentials intact, but the signer (") + orDefault(signer, QStringLiteral("unknown"))
            + QStringLiteral(") isn't on a trust list");
    case State::invalid:
        return QStringLiteral("Content Credentials broken: ") + plain(firstBreakage(problems));
    case State::unreadable:
        return QStringLiteral("Content Credentials can't be read in this file type");
    }
    return {};
}

QString Report::plain(const QString &problem)
{
    if (!problem.startsWith(earlierStep))
        return phrase(problem);
    return QStringLiteral("an earlier version's credentials don't check out (") + phrase(problem.mid(earlierStep.size()))
        + QLatin1Char(')');
}

} // namespace Provenance
