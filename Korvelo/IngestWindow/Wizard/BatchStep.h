#pragma once

#include <QWidget>

class BatchBlock;
class IngestModel;
class QLabel;
class QVBoxLayout;

// Step 3 of the wizard, "This batch", for every project that is not a wedding: each
// hand-in of cards becomes a numbered batch folder per day and owner. One block per batch
// of the plan lets the user send it into a new batch with a short note or add it to a
// batch already there. Hidden for a wedding project, where the card folders step stands.
//
// Thread: main thread.
class BatchStep : public QWidget
{
    Q_OBJECT

public:
    explicit BatchStep(IngestModel &model, QWidget *parent = nullptr);

    QList<BatchBlock *> blocks() const { return m_blocks; }

private:
    void refresh();
    BatchBlock *blockFor(const QString &key, QList<BatchBlock *> &old);

    IngestModel &m_model;
    QLabel *m_hint = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<BatchBlock *> m_blocks;
};
