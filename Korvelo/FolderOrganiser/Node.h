#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace FO {

// One folder of the organiser's preview tree. Repeating levels are shown by example
// folders; only the first example of a level holds folders, the others are faint.
struct Node
{
    // How the tree colours the row: folders photos are copied into, finished work and the
    // user's own folders, and the examples of a repeating level.
    enum class Kind { raw, fin, each };

    QUuid id = QUuid::createUuid(); // new at every build: a row's identity for the pane
    QString name = {}; // as the folder is made on disk
    QString say = {}; // a short explanation beside the folder
    Kind kind = Kind::raw;
    bool you = false; // named by the user as cards come in
    bool faint = false; // a further example, or only shows where photos land
    std::optional<QUuid> extraID = {};
    bool notOnBackup = false;
    QList<Node> kids = {};
    std::optional<QString> key = {}; // absent: not editable

    static Node folder(const QString &name, Kind kind, const QString &say = {},
                       const std::optional<QString> &key = std::nullopt);
    // The same folder as a further, faint example without anything inside.
    Node faintExample(const QString &exampleName) const;
};

} // namespace FO
