#include "Korvelo/FolderOrganiser/Node.h"

namespace FO {

Node Node::folder(const QString &name, Kind kind, const QString &say, const std::optional<QString> &key)
{
    Node made;
    made.name = name;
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
