#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class PeopleModel;
class PeopleTiles;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The content of a People window: a header with the project's name, the scopes and the
// name search; a strip while faces are still being found; the grid of round heads with
// names and photo counts, or a line saying why there are none; and a footer with the
// counts and the People file buttons. Every decision is the model's: the view shows it
// and hands it the user's clicks, names, drops and choices.
//
// Main thread only.
class PeopleView : public QWidget
{
    Q_OBJECT

public:
    // Takes the model over.
    explicit PeopleView(PeopleModel *model, QWidget *parent = nullptr);
    ~PeopleView() override;

    PeopleModel &model() { return *m_model; }
    QListView *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QWidget *header();
    QWidget *progressStrip();
    QWidget *footer();
    void refresh();
    void followEditing();
    void askMerge();
    void clicked(const QModelIndex &index);

    PeopleModel *m_model;
    PeopleTiles *m_tiles;
    QLineEdit *m_search;
    QButtonGroup *m_scopes = nullptr;
    QWidget *m_progress;
    QProgressBar *m_progressBar;
    QLabel *m_progressText;
    QStackedWidget *m_body;
    QListView *m_grid;
    QLabel *m_empty;
    QLabel *m_counts;
    QCheckBox *m_showSingles;
    QLabel *m_status;
    QPushButton *m_import;
    QPushButton *m_export;
    QMessageBox *m_mergeQuestion = nullptr;
    QPoint m_pressedAt;
    // The person whose name field is open.
    std::optional<QString> m_editingShown;
};
