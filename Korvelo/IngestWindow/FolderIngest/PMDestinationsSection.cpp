/*
 * Joins two destination rows to the options. A row's Choose goes through choose(), which asks for
 * a folder and has it confirmed; only then is it stored. The options' change signals then lead to
 * refresh(), which hands both rows their folder and switch state, so the rows are never set
 * directly by a click on Choose.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMDestinationsSection.h"

#include "Korvelo/IngestWindow/FolderIngest/PMDestinationRow.h"
#include "Korvelo/IngestWindow/Drives/DestinationChoice.h"

#include <QVBoxLayout>

PMDestinationsSection::PMDestinationsSection(IngestModel &model, IngestModel::FolderChooser &chooseFolder,
                                             QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_chooseFolder(chooseFolder)
    , m_primary(new PMDestinationRow(tr("Primary"), false, [this] {
        if (const auto folder = choose(tr("Primary Destination")))
            m_model.options().setPrimary(*folder);
    }))
    , m_secondary(new PMDestinationRow(
          tr("Secondary"), true,
          [this] {
              if (const auto folder = choose(tr("Secondary Destination"))) {
                  m_model.options().setBackup(*folder);
                  // Follows the folder, so the destination is never switched on while still
                  // holding the old one.
                  m_model.options().setPmSecondary(true);
              }
          },
          [this](bool on) { m_model.options().setPmSecondary(on); }))
{
    setAccessibleName(tr("Destination Folder Roots"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(m_primary);
    stack->addWidget(m_secondary);
    for (auto changed : {&IngestOptions::primaryChanged, &IngestOptions::backupChanged,
                         &IngestOptions::pmSecondaryChanged})
        connect(&m_model.options(), changed, this, &PMDestinationsSection::refresh);
    refresh();
}

std::optional<QString> PMDestinationsSection::choose(const QString &message)
{
    // The chooser is held by reference and tested at each call, so its owner can set it later but
    // must keep it alive as long as this section.
    if (!m_chooseFolder)
        return std::nullopt;
    const std::optional<QString> folder = m_chooseFolder(tr("Choose"), message);
    // No folder means the user gave none; the options stay as they were.
    if (!folder)
        return std::nullopt;
    // Marked as chosen: a run writes into this very folder or nowhere.
    if (!DestinationChoice::confirm(window(), *folder))
        return std::nullopt;
    return folder;
}

void PMDestinationsSection::refresh()
{
    // The primary row has no switch, so it is passed as on.
    m_primary->setDestination(m_model.options().primary(), true);
    m_secondary->setDestination(m_model.options().backup(), m_model.options().pmSecondary());
}
