/*
 * Lays out a title, a place and a button in one row, and leaves the picking of a folder to the
 * callback: the click changes nothing here until the host calls setFolder.
 */
#include "Korvelo/Common/Controls/FolderRow.h"

#include "Korvelo/Common/Text/PlaceText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FolderRow::FolderRow(const QString &label, std::function<void()> choose, QWidget *parent)
    : QWidget(parent)
    , m_place(new QLabel(this))
    , m_choose(new QPushButton(QStringLiteral("Choose\u2026"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(label, this);
    // With a buddy, an `&` shortcut in the title moves focus to the button.
    title->setBuddy(m_choose);
    row->addWidget(title);
    // Stretch 1 gives the place the spare width.
    row->addWidget(m_place, 1);
    row->addWidget(m_choose);
    setAccessibleName(label);
    m_place->setAccessibleName(label + QStringLiteral(" place"));
    m_choose->setAccessibleName(QStringLiteral("Choose ") + label);
    connect(m_choose, &QPushButton::clicked, this, [choose = std::move(choose)] { choose(); });
    setFolder(std::nullopt);
}

void FolderRow::setFolder(const std::optional<QString> &folder)
{
    // Only nullopt reads "Not set"; an empty string still goes through placeText.
    m_place->setText(folder ? placeText(*folder) : QStringLiteral("Not set"));
    m_place->setToolTip(folder.value_or(QString()));
    m_place->setForegroundRole(folder ? QPalette::WindowText : QPalette::PlaceholderText);
}

QString FolderRow::placeShown() const
{
    return m_place->text();
}
