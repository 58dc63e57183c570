#pragma once

#include <QWidget>

class IngestModel;
class QCheckBox;
class QComboBox;

// The body of "Afterwards": when the copies' contact sheets open, and what else happens
// once the copies are made (sheets in the background, unmounting the sources, a notice
// per card that is safe to remove, stacks prepared while copying).
//
// Thread: main thread only.
class PMAfterSection : public QWidget
{
    Q_OBJECT

public:
    explicit PMAfterSection(IngestModel &model, QWidget *parent = nullptr);

    QComboBox *contactSheets() const { return m_sheets; }
    QCheckBox *inBackground() const { return m_background; }
    QCheckBox *eject() const { return m_eject; }
    QCheckBox *cardDone() const { return m_cardDone; }
    QCheckBox *prepareStacks() const { return m_stacks; }

private:
    void refresh();

    IngestModel &m_model;
    QComboBox *m_sheets;
    QCheckBox *m_background;
    QCheckBox *m_eject;
    QCheckBox *m_cardDone;
    QCheckBox *m_stacks;
};
