#pragma once

#include "Korvelo/IngestModel/IngestModel.h"

#include <QWidget>

class PMDestinationRow;

// The body of "Destination Folder Roots": the primary destination, always used, and the
// secondary one, switched on and off; choosing a secondary folder switches it on.
//
// Thread: main thread only.
class PMDestinationsSection : public QWidget
{
    Q_OBJECT

public:
    PMDestinationsSection(IngestModel &model, IngestModel::FolderChooser &chooseFolder, QWidget *parent = nullptr);

    PMDestinationRow *primaryRow() const { return m_primary; }
    PMDestinationRow *secondaryRow() const { return m_secondary; }

private:
    void refresh();
    std::optional<QString> choose(const QString &message);

    IngestModel &m_model;
    IngestModel::FolderChooser &m_chooseFolder;
    PMDestinationRow *m_primary;
    PMDestinationRow *m_secondary;
};
