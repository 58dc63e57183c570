#pragma once

#include "Korvelo/IngestModel/BatchSummary.h"

#include <QWidget>

class IngestModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// One batch of the batch step: its day and owner, then either where it goes (a new
// numbered batch with a short note, or added to a batch already there) or, once a run has
// started, the batch folder it went into. Every choice is written into the model under the
// batch's key, so it survives replans that bring the key back.
//
// Thread: main thread.
class BatchBlock : public QWidget
{
    Q_OBJECT

public:
    BatchBlock(IngestModel &model, const QString &key, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    // Redraws the block from the batch and the model as they stand.
    void showBatch(const BatchSummary::Batch &batch);

private:
    QWidget *titleRow();
    QWidget *controlRow();
    QWidget *carryingOnRow();
    void fillPicker(const QString &next);
    void showNote();
    void fillRecent(const QStringList &notes);
    void chooseFolder(int index);
    void setNote(const QString &note);
    bool carriesOn() const;

    IngestModel &m_model;
    QString m_key;
    QLabel *m_day = nullptr;
    QLabel *m_owner = nullptr;
    QLabel *m_into = nullptr;
    QComboBox *m_picker = nullptr;
    QLineEdit *m_note = nullptr;
    QToolButton *m_recent = nullptr;
    QWidget *m_carryingOn = nullptr;
    QLabel *m_carryingOnText = nullptr;
};
