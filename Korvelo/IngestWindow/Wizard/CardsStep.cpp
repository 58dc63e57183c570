/*
 * Lays out a column of card tiles above a row of link commands and keeps both in step with the
 * ingest model. The constructor wires the model's change signals to refresh(), which matches
 * m_rows to the model's sources by position and url. User actions go the other way: a chosen
 * folder goes into the model, hidden drives are cleared in the settings, and the Cameras and eject
 * requests leave as this step's own signals.
 */
#include "Korvelo/IngestWindow/Wizard/CardsStep.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/LinkButton.h"
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"
#include "Platform/Settings/Defaults.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

std::optional<QString> openPanel(QWidget *parent)
{
    QFileDialog panel(parent, QStringLiteral("Choose a folder to copy from"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

} // namespace

CardsStep::CardsStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // A default that a caller can replace. window() is asked at each click, so the panel belongs
    // to whichever window holds the step by then.
    chooseFolder = [this] { return openPanel(window()); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("Insert a card. It appears here by itself."));
    m_empty->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    layout->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    layout->addLayout(m_list);

    auto *commands = new QHBoxLayout;
    commands->setSpacing(16);
    auto *add = LinkButton::make(QStringLiteral("Add a Folder of Photos…"));
    m_cameras = LinkButton::make(QStringLiteral("Cameras…"));
    m_cameras->setToolTip(QStringLiteral("Whose each camera is and which is Camera A, B…: change them here, not while copying"));
    m_hidden = LinkButton::make({});
    m_hidden->setToolTip(QStringLiteral("Drives you hid from Ingest (right-click a card › Hide This Drive from Ingest)"));
    connect(add, &QPushButton::clicked, this, &CardsStep::addFolder);
    connect(m_cameras, &QPushButton::clicked, this, &CardsStep::camerasWanted);
    connect(m_hidden, &QPushButton::clicked, this, &CardsStep::showHiddenDrives);
    commands->addWidget(add);
    commands->addWidget(m_cameras);
    commands->addWidget(m_hidden);
    commands->addStretch();
    layout->addLayout(commands);

    for (auto changed : {&IngestModel::sourcesChanged, &IngestModel::plansChanged, &IngestModel::runningChanged,
                         &IngestModel::finishedChanged, &IngestModel::hiddenMountedChanged, &IngestModel::projectChanged,
                         &IngestModel::offDatesChanged, &IngestModel::offDateChoicesChanged})
        connect(&m_model, changed, this, &CardsStep::refresh);
    refresh();
}

// Tiles are kept and redrawn in place while their cards stay, so a progress update only
// changes texts, and an owner being typed under a tile keeps its field.
void CardsStep::refresh()
{
    const auto &sources = m_model.sources();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        // A tile whose url no longer matches is dropped and the same position is tried again. With
        // tiles A, B, C and sources A, C, position 1 holds B: it is deleted, C slides into its
        // place, and the repeated pass finds it matching.
        if (i < m_rows.size() && m_rows[i]->url() != sources[i].url) {
            delete m_rows.takeAt(i);
            --i;
            continue;
        }
        // The tiles before this position all match by now, so appending keeps the layout in the
        // order of the sources.
        if (i == m_rows.size()) {
            auto *row = new WizardCardRow(m_model);
            connect(row, &WizardCardRow::ejectRequested, this, &CardsStep::ejectRequested);
            m_list->addWidget(row);
            m_rows.append(row);
        }
        m_rows[i]->show(sources[i]);
    }
    while (m_rows.size() > sources.size())
        delete m_rows.takeLast();
    m_empty->setVisible(sources.isEmpty());
    m_cameras->setEnabled(!m_model.isRunning());
    const int hidden = m_model.hiddenMounted();
    // One drive gives "Show 1 Hidden Drive", three give "Show 3 Hidden Drives"; at zero the button
    // is hidden below.
    m_hidden->setText(QStringLiteral("Show %1 Hidden Drive%2").arg(hidden).arg(hidden == 1 ? QString() : QStringLiteral("s")));
    m_hidden->setVisible(hidden >= 1);
}

void CardsStep::addFolder()
{
    // An unset chooser counts as a cancelled one, since calling an empty std::function would
    // throw.
    if (const auto folder = chooseFolder ? chooseFolder() : std::nullopt)
        m_model.addSource(*folder, false, std::nullopt);
}

// Every hidden drive comes back, also those not plugged in now.
void CardsStep::showHiddenDrives()
{
    // The empty list is stored first, so the refresh does not run with the old one still in the
    // settings.
    Defaults::standard().setValue(IngestModel::Keys::hiddenDrives, QVariantList());
    m_model.refreshVolumes();
}
