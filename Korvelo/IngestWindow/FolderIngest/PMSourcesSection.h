#pragma once

#include "Korvelo/IngestModel/IngestModel.h"

#include <QHash>
#include <QList>
#include <QWidget>

class IncrementalPanel;
class PMSourceRow;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The body of "Source Paths": the sources of the kind the picker shows, one row each in a
// list of fixed height (a dashed placeholder when there are none), the kind's two buttons
// and its switch ("Rescan", "Unmount", "Auto Ingest" for cards; "Add Folder or Drive…",
// "Remove", "Live Ingest" for folders), and the Incremental Ingest panel.
//
// Thread: main thread only.
class PMSourcesSection : public QWidget
{
    Q_OBJECT

public:
    PMSourcesSection(IngestModel &model, IngestModel::FolderChooser &chooseFolder, QWidget *parent = nullptr);

    // "Cards" | "Folders or Drives", for the section's heading.
    QWidget *kindPicker() const { return m_picker; }
    QPushButton *kindButton(IngestModel::SourceKind kind) const;
    // The rows shown, in the model's order.
    QList<PMSourceRow *> rows() const;
    PMSourceRow *row(const QString &url) const { return m_rows.value(url); }
    // The dashed note shown in place of an empty list; empty while rows show.
    QString placeholderShown() const;
    QPushButton *firstButton() const { return m_first; }
    QPushButton *secondButton() const { return m_second; }
    QCheckBox *kindSwitch() const { return m_switch; }
    IncrementalPanel *incrementalPanel() const { return m_incremental; }

    // The sources of the kind shown, in the model's order.
    QList<IngestSource> shown() const;

private:
    void refreshRows();
    void refreshControls();
    void pressFirst();
    void pressSecond();
    const SourcePlan *planOf(const QString &url) const;

    IngestModel &m_model;
    IngestModel::FolderChooser &m_chooseFolder;
    QWidget *m_picker;
    QButtonGroup *m_kinds;
    QWidget *m_list;
    QVBoxLayout *m_listStack;
    QLabel *m_placeholder;
    QScrollArea *m_scroll;
    QStackedLayout *m_layers;
    QHash<QString, PMSourceRow *> m_rows;
    QPushButton *m_first;
    QPushButton *m_second;
    QCheckBox *m_switch;
    IncrementalPanel *m_incremental;
};
