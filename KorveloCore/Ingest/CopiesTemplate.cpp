/*
 * Gives copies their sequence numbers, writes the template into each and sums up the failures. The
 * number function settles one number per planned name before a file is touched, apply works
 * through that list in order, and failureSummary turns the lines apply returns into one message.
 */
#include "KorveloCore/Ingest/CopiesTemplate.h"

#include "KorveloCore/Metadata/XMP.h"

#include <QFileInfo>
#include <QSet>

namespace CopiesTemplate {

QList<Numbered> number(const QList<Copy> &copies, const QMap<QString, QString> &planned, bool usesSequence)
{
    QMap<QString, std::optional<SequenceNumber>> chosen;
    QStringList fresh; // planned names taking a new number, in the order first met
    for (const Copy &copy : copies) {
        if (chosen.contains(copy.planned))
            continue;
        const auto text = planned.constFind(copy.planned);
        // Stored even when empty, so a later copy of the same name is skipped above and can't
        // enter fresh twice. Text that doesn't parse counts as no number.
        chosen.insert(copy.planned, text != planned.cend() ? SequenceNumber::parse(*text) : std::nullopt);
        if (!chosen.value(copy.planned))
            fresh.append(copy.planned);
    }
    SequenceNumber next = SequenceNumber::take(usesSequence ? fresh.size() : 0);
    for (const QString &name : std::as_const(fresh)) {
        chosen[name] = next;
        if (usesSequence)
            next.advance();
    }
    // Each planned name holds a number by now, parsed or fresh, which the dereference below relies
    // on.
    QList<Numbered> numbered;
    numbered.reserve(copies.size());
    for (const Copy &copy : copies)
        numbered.append({copy.url, *chosen.value(copy.planned)});
    return numbered;
}

QStringList apply(const MetadataTemplate &metadata, const QList<Numbered> &copies)
{
    QStringList failures;
    for (const Numbered &copy : copies) {
        SequenceNumber number = copy.number; // applyToFile moves its own on
        try {
            metadata.applyToFile(copy.url, number, std::nullopt, true);
        } catch (const XMP::WriteError &error) {
            // A write error costs only this copy; the loop goes on with the next.
            failures.append(QFileInfo(copy.url).fileName() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
    return failures;
}

std::optional<QString> failureSummary(const QStringList &failures)
{
    if (failures.isEmpty())
        return std::nullopt;
    return QStringLiteral("Template not applied to ") + QString::number(failures.size()) + QStringLiteral(" files: ")
        + failures.mid(0, 3).join(QStringLiteral("; "));
}

} // namespace CopiesTemplate
