#pragma once

#include "KorveloCore/Ingest/Cards/IngestCount.h"

#include <QWidget>

class IngestModel;
class QCheckBox;
class QLabel;

// The tinted panel under the sources: the Incremental Ingest switch, what it means, and in
// one sentence what the current plan copies and skips. A click anywhere on the panel
// outside its controls flips the switch.
//
// Thread: main thread only.
class IncrementalPanel : public QWidget
{
    Q_OBJECT

public:
    explicit IncrementalPanel(IngestModel &model, QWidget *parent = nullptr);

    // The sentence for the counts of the current plan when some chosen source has been
    // read (`chosen`), else the mode in general terms.
    static QString detail(bool chosen, bool incremental, bool history, const IngestCount &photos, int files, int skipped);

    QCheckBox *toggle() const { return m_toggle; }
    QString title() const;
    QString detailShown() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    bool chosen() const;

    IngestModel &m_model;
    QCheckBox *m_toggle;
    QLabel *m_title;
    QLabel *m_detail;
    QCheckBox *m_history;
};
