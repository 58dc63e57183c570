/*
 * Hands the base menu its groups while this object is still being constructed, so ingestGroups()
 * has to stay static and use no member.
 */
#include "Korvelo/IngestWindow/Shared/IngestVariablesMenu.h"

#include "KorveloCore/Ingest/Settings/RenameTemplate.h"

IngestVariablesMenu::IngestVariablesMenu(Insert insert, QWidget *parent)
    : VariablesMenu(std::move(insert), ingestGroups(), parent)
{
    setText(tr("Variables"));
    setAccessibleName(text());
}

QList<VariablesMenu::Group> IngestVariablesMenu::ingestGroups()
{
    QList<Group> groups{{QStringLiteral("Ingest"), RenameTemplate::tokens()}};
    groups << braced(Variables::ingestCatalogue());
    return groups;
}
