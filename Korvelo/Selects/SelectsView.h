#pragma once

#include "Korvelo/Selects/SelectsModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The Copy to Selects sheet: the pick rule, where the picks land and how many are there
// already, how the copies are backed up, the Lightroom section (in a project), warnings of
// live-request photos left out and of picks from one burst, and the copy button. It keeps
// no state of its own; every button that leaves ends the sheet first.
//
// Thread: main thread only.
class SelectsView : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;
    // Photo indices and the review bar's label.
    using Review = std::function<void(const QList<int> &photos, const QString &label)>;

    SelectsView(std::shared_ptr<SelectsModel> model, Action close, Action copy, Review show, Review review,
                QWidget *parent = nullptr);

    SelectsModel &model() { return *m_model; }

    // "Copy 3 Photos", "Update Selects" or "Copy", as the counts give it.
    static QString copyTitle(int fresh, int already);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addRule(QVBoxLayout *column);
    void addLive(QVBoxLayout *column);
    void addSimilar(QVBoxLayout *column);
    void addButtons(QVBoxLayout *column);
    void refresh();
    void refreshDestinations();
    void refreshLive();
    void refreshSimilar();
    // Ends the sheet, then runs `action`, kept alive through both.
    void leaveThen(const std::function<void()> &action);

    std::shared_ptr<SelectsModel> m_model;
    Action m_close;
    Action m_copy;
    Review m_show;
    Review m_review;
    QComboBox *m_which;
    QComboBox *m_stars;
    QComboBox *m_class;
    QWidget *m_box;
    QVBoxLayout *m_rows;
    QLabel *m_backup;
    QLabel *m_already;
    QWidget *m_live;
    QLabel *m_liveText;
    QPushButton *m_include;
    QPushButton *m_leaveOut;
    QLabel *m_checking;
    QWidget *m_similar;
    QLabel *m_similarText;
    QPushButton *m_cancel;
    QPushButton *m_copyButton;
};
