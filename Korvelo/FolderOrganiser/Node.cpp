#include "Korvelo/FolderOrganiser/Node.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

namespace FO {

Node Node::folder(const QString &name, Kind kind, const QString &say, const std::optional<QString> &key)
{
    Node made;
    // Named as ingest and "Try It" will make it, whatever the answers hold.
    made.name = FolderPlan::safe(name);
    made.kind = kind;
    made.say = say;
    made.key = key;
    return made;
}

Node Node::faintExample(const QString &exampleName) const
{
    Node example = folder(exampleName, kind, {}, key);
    example.faint = true;
    return example;
}

} // namespace FO
