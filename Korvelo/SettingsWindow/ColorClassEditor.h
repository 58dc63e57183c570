#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The colour-class editor of the General page: eight rows of a swatch menu and a name, the
// Lightroom note, the synchronise toggle and the save buttons. It edits the settings
// window's page state (names and colour choices), which outlives the page while the
// window is open; only "Save Color Classes" stores and puts them in force.
//
// Main thread only.
class ColorClassEditor : public QGroupBox
{
    Q_OBJECT

public:
    // The setting the synchronise toggle edits: whether a photo's IPTC/XMP label follows its
    // colour class.
    static inline const QString syncKey = QStringLiteral("syncColorClassLabel");

    // `names` (eight texts) and `colours` (eight choice indexes) belong to the window.
    ColorClassEditor(QStringList &names, QList<int> &colours, QWidget *parent = nullptr);

    // Gives class `index` (0 for class 1) the colour choice `choice`: a name that is empty
    // or only a colour's name follows the colour; a name of the user's own stays.
    void pick(int index, int choice);
    // Stores the eight names as typed and their colours, and puts both in force at once.
    void save();
    // The standard names and colours, not yet stored.
    void usePM6Colours();
    // Shows the page state again after it changed elsewhere (a reset).
    void refresh();

    QToolButton *swatchButton(int index) const { return m_swatches.at(index); }
    QLineEdit *nameField(int index) const { return m_names.at(index); }
    // Whether class `index` shows "white in Lightroom".
    bool notesWhite(int index) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *pm6Button() const { return m_pm6; }

private:
    void showNotes();

    QStringList &m_state;
    QList<int> &m_colours;
    QList<QToolButton *> m_swatches;
    QList<QLineEdit *> m_names;
    QList<QLabel *> m_notes;
    QPushButton *m_save;
    QPushButton *m_pm6;
};
