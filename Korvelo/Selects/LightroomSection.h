#pragma once

#include "Korvelo/Selects/SelectsModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// The Lightroom part of the Copy to Selects sheet: whether the copies go on to Lightroom
// and, when they do, into which catalogue, with which develop preset and into which
// collections. "Open in Lightroom" opens the chosen catalogue and reads the plug-in's
// report again 5, 15 and 35 seconds later, so the line turns green once the catalogue is
// open; those reads hold the model and run even after the sheet has closed.
//
// Thread: main thread only.
class LightroomSection : public QWidget
{
    Q_OBJECT

public:
    explicit LightroomSection(std::shared_ptr<SelectsModel> model, QWidget *parent = nullptr);

    // Runs `task` on the main thread `ms` milliseconds from now; a single-shot timer
    // unless a test steps the clock itself.
    std::function<void(int ms, std::function<void()> task)> schedule;
    // Opens a catalogue in Lightroom, returning at once.
    std::function<void(const QString &catalog)> openCatalog;

    // The three later reads of the plug-in's report.
    void refreshSoon();

private:
    void refresh();
    void rebuildCatalogMenu();
    QString explanation() const;

    std::shared_ptr<SelectsModel> m_model;
    QCheckBox *m_toggle;
    QWidget *m_grid;
    QToolButton *m_catalog;
    QPushButton *m_open;
    QLabel *m_state;
    QComboBox *m_preset;
    QLabel *m_collections;
    QLabel *m_explanation;
    QLabel *m_hint;
};
