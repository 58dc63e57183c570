#pragma once

#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QList>
#include <QToolButton>

#include <functional>

// The "Variables…" pull-down of the windows where a text takes template variables (the
// Info and template windows, renaming, copying, exports): one submenu per group of the
// variables catalogue, each variable offered as its token in braces. It inserts nothing
// itself; the window decides where the chosen token goes.
//
// Thread: main thread only.
class VariablesMenu : public QToolButton
{
    Q_OBJECT

public:
    using Insert = std::function<void(const QString &token)>;

    struct Group
    {
        QString title;
        QStringList tokens; // "{filenamebase}", ...
    };

    explicit VariablesMenu(Insert insert, QWidget *parent = nullptr);
    // A menu of other groups: one submenu each.
    VariablesMenu(Insert insert, const QList<Group> &groups, QWidget *parent = nullptr);

    // The catalogue's groups in order, every name wrapped in braces.
    static QList<Group> groups();
    static QList<Group> braced(const QList<Variables::CatalogueGroup> &catalogue);

private:
    Insert m_insert;
};
