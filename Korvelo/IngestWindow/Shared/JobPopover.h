#pragma once

#include <QFrame>

class IngestModel;
class QLineEdit;

// The "Job…" popover: the job name that {job} stands for in folder names and renaming.
// Each edit reaches the model at once.
//
// Thread: main thread only.
class JobPopover : public QFrame
{
    Q_OBJECT

public:
    explicit JobPopover(IngestModel &model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    IngestModel &m_model;
    QLineEdit *m_field;
};
