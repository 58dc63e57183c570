#pragma once

#include <QWidget>

class IngestModel;
class WhereTheyGoView;

// Step 4 of the ingest wizard, "Where they'll go": the where-they-go view of the window's
// model, redrawn from the model at each change. Without a project it shows nothing. While
// a run is under way neither the tick boxes nor the "Change…" buttons are offered; once it
// has ended the buttons come back and the tick boxes stay away until the window is reset.
//
// Thread: main thread only.
class WhereStep : public QWidget
{
    Q_OBJECT

public:
    explicit WhereStep(IngestModel &model, QWidget *parent = nullptr);

    WhereTheyGoView *view() const { return m_view; }

private:
    void refresh();

    IngestModel &m_model;
    WhereTheyGoView *m_view;
};
