#pragma once

#include "Korvelo/IngestModel/Sources/IngestSource.h"
#include "Korvelo/IngestWindow/Shared/SourceCounts.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"

#include <QWidget>

#include <optional>

class IngestModel;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;

// One source of the folder ingest window: a tick that includes it, its drive, its name and
// what it holds, and its state: "Reading…", the plan's counts, the copy's progress and how
// it ended. Its context menu hides a card from ingest for good. The row writes only the
// source's tick (and replans); everything else it shows comes from the model.
//
// Thread: main thread only.
class PMSourceRow : public QWidget
{
    Q_OBJECT

public:
    PMSourceRow(IngestModel &model, const IngestSource &source, QWidget *parent = nullptr);

    // Shows the source as it is now, with its plan in the current plans when it has one.
    void setSource(const IngestSource &source, const SourcePlan *plan);

    QCheckBox *tick() const { return m_tick; }
    QString sizeText() const;
    // The state as one line: the status text, the badges' texts joined by " ", or the
    // progress bar's thousandths as "n/1000".
    QString statusText() const;
    QProgressBar *progressBar() const { return m_bar; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCounts();
    void showStatus(const SourcePlan *plan);
    void showProgress(const SourceProgress &progress);
    void showPlan(const SourcePlan &plan);
    void showText(const QString &text, QPalette::ColorRole role);
    void showText(const QString &text, const QColor &color);
    void clearStatus();

    IngestModel &m_model;
    IngestSource m_source;
    QCheckBox *m_tick;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_size;
    QHBoxLayout *m_status;
    QProgressBar *m_bar = nullptr;

    // The counts of the file list last shown, kept while the list is the same list.
    const SourceFile *m_countedFiles = nullptr;
    qsizetype m_countedLength = -1;
    std::optional<SourceCounts> m_counts;
    bool m_unreadable = false;
};
