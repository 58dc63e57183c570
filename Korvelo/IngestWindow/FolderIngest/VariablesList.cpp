/*
 * Builds a popup of fixed width once, in its constructor: a heading, a hint and a scrolling column
 * of token buttons in groups. Each button carries its own copy of the callback and of its token,
 * so a click needs no state from the list itself.
 */
#include "Korvelo/IngestWindow/FolderIngest/VariablesList.h"

#include "Korvelo/IngestWindow/Shared/IngestVariablesMenu.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *groupTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(PMFonts::semibold(PMFonts::caption(label->font())));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// Qt::Popup makes the frame a window of its own that closes on a click outside it; a click on a
// token falls inside. `add` must hold a function, as calling an empty std::function throws, and
// whatever it captures must outlive the list.
VariablesList::VariablesList(std::function<void(const QString &token)> add, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setAccessibleName(tr("Variables"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(280);
    auto *heading = new QLabel(tr("Variables"));
    QFont headline = PMFonts::semibold(heading->font());
    heading->setFont(headline);
    auto *hint = new QLabel(tr("Click one to add it to the rename field."));
    hint->setFont(PMFonts::caption(hint->font()));
    hint->setForegroundRole(QPalette::PlaceholderText);

    auto *entries = new QWidget;
    auto *entryStack = new QVBoxLayout(entries);
    entryStack->setSpacing(2);
    // The gap goes before each group but the first, so none is left at the top or the bottom.
    bool first = true;
    for (const VariablesMenu::Group &group : IngestVariablesMenu::ingestGroups()) {
        if (!first)
            entryStack->addSpacing(6);
        first = false;
        entryStack->addWidget(groupTitle(group.title));
        for (const QString &token : group.tokens) {
            auto *link = new QPushButton(token);
            link->setFlat(true);
            link->setAccessibleName(token);
            link->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            link->setForegroundRole(QPalette::Link);
            link->setStyleSheet(QStringLiteral("text-align: left; color: palette(link); border: none;"));
            // Captured by value: `add` and the loop's token are gone by the time a button is
            // clicked.
            connect(link, &QPushButton::clicked, this, [add, token] { add(token); });
            entryStack->addWidget(link, 0, Qt::AlignLeft);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(entries);
    scroll->setWidgetResizable(true);
    // A fixed height makes a long list scroll instead of stretching the popup.
    scroll->setFixedHeight(360);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);
    stack->addWidget(heading);
    stack->addWidget(hint);
    stack->addWidget(scroll);
}
