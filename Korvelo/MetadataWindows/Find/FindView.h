#pragma once

#include <QList>
#include <QWidget>

class FindModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The Find and the Find and Replace panels: the query's text and options, the places to
// look in, the scope, and the last run's report beside the action button. Return in the
// Find field always finds, also in the Find and Replace panel, where only "Replace All"
// rewrites anything.
//
// Main thread only.
class FindView : public QWidget
{
    Q_OBJECT

public:
    explicit FindView(FindModel &model, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLayout *findRow();
    QLayout *optionsRow();
    QWidget *placesGrid();
    QLayout *scopeRow();
    QLayout *actionRow();
    // Brings every control in line with the model.
    void follow();

    FindModel &m_model;
    QLineEdit *m_find;
    QComboBox *m_words;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_caseSensitive;
    QCheckBox *m_wholeWords;
    QCheckBox *m_regex;
    QList<QCheckBox *> m_places;
    QLabel *m_nothingTicked;
    QButtonGroup *m_scope;
    QCheckBox *m_switchToSelected = nullptr;
    QLabel *m_result;
    QProgressBar *m_spinner;
    QPushButton *m_action;
};
