#include "Korvelo/Shell/NamingVariables.h"

#include "KorveloCore/Ingest/Settings/NameExpansion.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

namespace NamingVariables {

namespace {

Variables::Context context(const NameExpansion::Facts &facts)
{
    PhotoInfo info;
    if (facts.captureDate.isValid())
        info.captureDate = facts.captureDate;
    info.make = facts.make;
    info.model = facts.model;
    info.serial = facts.serial;
    info.fileSize = facts.fileSize;
    info.modified = facts.modified;
    Variables::Context made(facts.path, info);
    made.seqn = facts.seqn;
    // Naming keys IPTC values by variable name, the engine by field.
    for (auto value = facts.iptc.cbegin(); value != facts.iptc.cend(); ++value) {
        if (const std::optional<QString> field = Variables::iptcField(value.key()))
            made.iptc.insert(*field, value.value());
    }
    if (!facts.ingestSeq.isEmpty())
        made.ingestSeq = facts.ingestSeq;
    return made;
}

} // namespace

void install()
{
    NameExpansion expansion;
    expansion.variable = [](const QString &raw, const NameExpansion::Facts &facts) {
        return Variables::expand(raw, context(facts));
    };
    NameExpansion::install(std::move(expansion));
}

} // namespace NamingVariables
