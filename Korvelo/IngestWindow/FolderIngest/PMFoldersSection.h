#pragma once

#include <QWidget>

class IngestModel;
class PMRow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The body of "Folders": what becomes of the card's own folders, whether the photos go
// straight into the destinations or into a dated and/or named folder, the folder name
// with its sequence number, whether date variables follow each photo's date, and whether
// the cards share one folder. Every control writes one model setting, which the model
// stores and replans; rows that don't apply hide and keep their settings.
//
// Thread: main thread only.
class PMFoldersSection : public QWidget
{
    Q_OBJECT

public:
    explicit PMFoldersSection(IngestModel &model, QWidget *parent = nullptr);

    QComboBox *structure() const { return m_structure; }
    QComboBox *copyInto() const { return m_copyInto; }
    QLineEdit *folderName() const { return m_name; }
    QCheckBox *useSequence() const { return m_useSequence; }
    QLineEdit *sequence() const { return m_sequence; }
    QLabel *sequenceNote() const { return m_sequenceNote; }
    QCheckBox *photoDates() const { return m_photoDates; }
    QCheckBox *merge() const { return m_merge; }
    QLabel *mergeNote() const { return m_mergeNote; }
    QCheckBox *onlyForSeveral() const { return m_onlyForSeveral; }
    bool nameRowsShown() const;
    bool severalRowShown() const;

private:
    void refresh();

    IngestModel &m_model;
    QComboBox *m_structure;
    QComboBox *m_copyInto;
    QLineEdit *m_name;
    QCheckBox *m_useSequence;
    QLineEdit *m_sequence;
    QLabel *m_sequenceNote;
    QCheckBox *m_photoDates;
    QCheckBox *m_merge;
    QLabel *m_mergeNote;
    QCheckBox *m_onlyForSeveral;
    QList<PMRow *> m_nameRows;
    PMRow *m_severalRow;
};
