// Rendering a template for one file, and the cleaning every rendered name passes through.
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Settings/Defaults.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// No file name holds more bytes; a wider zero padding could only fail, or exhaust memory
// first.
constexpr int widestSeq = 255;

bool keepSpaces()
{
    return Defaults::standard().boolValue(RenameTemplate::keepSpacesKey()).value_or(false);
}

// Card file names are outside input: a control character in a copy's name would break
// the lines of the ledger and the log that name it.
QString withoutControls(QString name)
{
    for (QChar &c : name) {
        if (FileName::isBreakOrControl(c))
            c = QLatin1Char('-');
    }
    return name;
}

// The fallback name changes only control characters; spaces and repeated hyphens stay as they are
// in the source's name.
QString ownName(const SourceFile &file)
{
    return withoutControls(file.stem());
}

// The job text's words joined by "_".
QString underscored(const QString &job)
{
    QStringList words;
    QString word;
    // The added space ends the last word, which would otherwise never reach the list. Runs of
    // white space give no empty words: " Cup  Final" becomes "Cup_Final".
    for (const QChar c : job + QLatin1Char(' ')) {
        if (!c.isSpace()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    return words.join(QLatin1Char('_'));
}

// "%0<width>d" with the width as typed: 4 when it is no integer; a negative width pads
// on the right, as printf does.
QString padded(int seq, const std::optional<QString> &argument)
{
    // For shot 7 the argument "3" gives "007", "-3" gives "7" and two spaces, and "abc" gives
    // "0007".
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    int width = 4;
    if (argument && integer.match(*argument).hasMatch()) {
        bool fits = false;
        width = argument->toInt(&fits);
        // toInt yields 0 for a number too large for an int, so the sign alone picks the widest
        // padding on that side.
        if (!fits)
            width = argument->startsWith(QLatin1Char('-')) ? -widestSeq : widestSeq;
    }
    return QString::asprintf("%0*d", std::clamp(width, -widestSeq, widestSeq), seq);
}

// Holds references to render's arguments and locals, so it must not outlive that call.
struct Rendering
{
    const SourceFile &file;
    int seq;
    const QString &job;
    const NameExpansion::Facts &facts;
    const NameExpansion &expansion;
    bool keepSpaces;

    QString value(const RenameTemplate::Token &token) const
    {
        const QString &name = token.name;
        // Left uncleaned here, since render cleans the whole name at the end; its spaces therefore
        // follow the user's setting. Job, camera and serial are cleaned at once with spaces off,
        // so "Cup Final" gives "Cup-Final" even where spaces are kept.
        if (name == QLatin1String("original"))
            return file.stem();
        if (name == QLatin1String("job"))
            return RenameTemplate::clean(job, false);
        if (name == QLatin1String("job_"))
            return RenameTemplate::clean(underscored(job), false);
        if (name == QLatin1String("date"))
            return DateText::format(file.captureDate, token.argument.value_or(QStringLiteral("yyyyMMdd")), "en_US_POSIX");
        if (name == QLatin1String("time"))
            return DateText::format(file.captureDate, token.argument.value_or(QStringLiteral("HHmmss")), "en_US_POSIX");
        if (name == QLatin1String("seq"))
            return padded(seq, token.argument);
        if (name == QLatin1String("camera"))
            return RenameTemplate::clean(file.camera, false);
        if (name == QLatin1String("serial"))
            return RenameTemplate::clean(file.serial, false);
        // The engine gets the text as typed, with its modifier and fallback, and is reached only
        // for names not handled above.
        if (const std::optional<QString> variable = expansion.variable(token.raw, facts))
            return RenameTemplate::clean(*variable, keepSpaces);
        // An unresolved token stays visible in the name, but the final cleaning still applies to
        // it: "{foo:2}" ends as "{foo-2}" unless a code replacement changes it.
        return QLatin1Char('{') + token.raw + QLatin1Char('}');
    }
};

} // namespace

QString RenameTemplate::render(const SourceFile &file, int seq, const QString &job, const std::optional<QString> &seqn,
                               const std::optional<QString> &ingestSeq, const QMap<QString, QString> &iptc) const
{
    if (isEmpty())
        return ownName(file);
    // Keeps one set of engines for the whole name, even if another is installed meanwhile.
    const std::shared_ptr<const NameExpansion> expansion = NameExpansion::current();
    // The make stays empty, and the model takes the source's camera text.
    const NameExpansion::Facts facts{
        .path = file.url,
        .captureDate = file.captureDate,
        .model = file.camera,
        .serial = file.serial,
        .fileSize = file.size,
        .modified = file.modified,
        .seqn = seqn,
        .iptc = iptc,
        .ingestSeq = ingestSeq.value_or(QString::asprintf("%04d", seq)),
    };
    const bool spaces = keepSpaces();
    const Rendering rendering{file, seq, job, facts, *expansion, spaces};

    QString output;
    for (const Part &part : parts()) {
        if (const auto *literal = std::get_if<Literal>(&part))
            output += literal->text;
        else
            output += rendering.value(std::get<Token>(part));
    }
    // Cleaning comes after the codes because a replacement can bring in slashes or spaces. It also
    // mends the joins between parts: the literal "A-" before an empty job leaves "A".
    const QString cleaned = clean(expansion->codes(output), spaces);
    // A pattern can come to nothing, such as "{job}" with an empty job, and the copy must still
    // have a name.
    return cleaned.isEmpty() ? ownName(file) : cleaned;
}

// The order matters: replaced characters can form new runs of hyphens, and the ends are trimmed
// last. "../Cup: Final." becomes "..-Cup--Final." and then "Cup-Final" with spaces off. The result
// can be empty, which callers must expect.
QString RenameTemplate::clean(const QString &text, bool keepSpaces)
{
    QString cleaned = text;
    for (QChar &c : cleaned) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('\\') || FileName::isBreakOrControl(c)
            || (c == QLatin1Char(' ') && !keepSpaces))
            c = QLatin1Char('-');
    }
    // One pass only halves a run, "----" to "--", so it repeats until no pair is left.
    while (cleaned.contains(QLatin1String("--")))
        cleaned.replace(QLatin1String("--"), QLatin1String("-"));
    const auto trimmed = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(' '); };
    // Both loops stop where the ends meet, so a text of nothing but trimmed characters gives an
    // empty result. Dots inside the name stay.
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    while (begin < end && trimmed(cleaned.at(begin)))
        ++begin;
    while (end > begin && trimmed(cleaned.at(end - 1)))
        --end;
    return cleaned.mid(begin, end - begin);
}
