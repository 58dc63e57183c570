#pragma once

#include <QWidget>

#include <functional>

class IngestModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The body of "Files and metadata": which files are copied (by lock, by kind, by the stars
// given in the camera), whether a metadata template is applied and which one, and renaming
// with a line showing what the next copy will be called (or the stored sequence number).
//
// Thread: main thread only.
class PMFilesSection : public QWidget
{
    Q_OBJECT

public:
    explicit PMFilesSection(IngestModel &model, QWidget *parent = nullptr);

    // Hooks the host sets; unset, their buttons do nothing. `openTemplate` gets true for
    // the ingest's own template, false for the global one.
    std::function<void(bool local)> openTemplate;
    std::function<void()> openSequence;

    QComboBox *lockFilter() const { return m_lock; }
    QComboBox *kindFilter() const { return m_kind; }
    QComboBox *minRating() const { return m_rating; }
    QCheckBox *applyTemplate() const { return m_apply; }
    QPushButton *templateButton() const { return m_templateButton; }
    QButtonGroup *templateSource() const { return m_source; }
    QCheckBox *rename() const { return m_rename; }
    QLineEdit *renameTemplate() const { return m_template; }
    QString exampleLine() const;

    static QString ratingText(int stars);

private:
    void refresh();

    IngestModel &m_model;
    QComboBox *m_lock;
    QComboBox *m_kind;
    QComboBox *m_rating;
    QCheckBox *m_apply;
    QPushButton *m_templateButton;
    QButtonGroup *m_source;
    QCheckBox *m_rename;
    QLineEdit *m_template;
    QLabel *m_example;
};
