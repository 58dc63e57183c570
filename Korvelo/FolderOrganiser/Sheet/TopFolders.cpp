#include "Korvelo/FolderOrganiser/Sheet/TopFolders.h"

#include <QUuid>

namespace TopFolders {

namespace {

void append(FO::Organiser &organiser, const FO::Setup::Extra &extra)
{
    FO::Setup setup = organiser.setup();
    setup.extras.append(extra);
    organiser.setSetup(setup);
}

} // namespace

void add(FO::Organiser &organiser, const QString &name, const QString &what, bool backup, bool rename)
{
    const FO::Setup::Extra extra{QUuid::createUuid(), name, what, backup};
    append(organiser, extra);
    if (rename) {
        organiser.setRenaming(extra.key());
        organiser.setSelected(extra.key());
    }
}

void addClientFolders(FO::Organiser &organiser, const QString &pasted)
{
    append(organiser, {QUuid::createUuid(), QStringLiteral("Client's folders"),
                       QStringLiteral("a copy of the client's own folders"), true, FO::Setup::pastedNames(pasted)});
}

} // namespace TopFolders
