#include "Korvelo/Common/Controls/VariablesMenu.h"

#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QMenu>

VariablesMenu::VariablesMenu(Insert insert, QWidget *parent)
    : VariablesMenu(std::move(insert), groups(), parent)
{
}

VariablesMenu::VariablesMenu(Insert insert, const QList<Group> &groups, QWidget *parent)
    : QToolButton(parent)
    , m_insert(std::move(insert))
{
    setText(QStringLiteral("Variables…"));
    setAccessibleName(text());
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(this);
    for (const Group &group : groups) {
        QMenu *submenu = menu->addMenu(group.title);
        for (const QString &token : group.tokens)
            submenu->addAction(token, this, [this, token] {
                if (m_insert)
                    m_insert(token);
            });
    }
    setMenu(menu);
}

QList<VariablesMenu::Group> VariablesMenu::groups()
{
    return braced(Variables::catalogue());
}

QList<VariablesMenu::Group> VariablesMenu::braced(const QList<Variables::CatalogueGroup> &catalogue)
{
    QList<Group> groups;
    for (const Variables::CatalogueGroup &group : catalogue) {
        QStringList tokens;
        for (const QString &name : group.names)
            tokens.append(QLatin1Char('{') + name + QLatin1Char('}'));
        groups.append({group.title, tokens});
    }
    return groups;
}
