#pragma once

#include "Korvelo/SpaceSaver/SpaceSaverModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SSBadge;
class SSCard;
class SpaceSaverRing;

// The Space Saver window's content over one model: the form (auto or a size limit,
// copies or the originals, what to do with photos too big to fit unseen, the estimate),
// then the run's progress, then its summary. It touches no file; its host closes it and
// hears when originals were changed.
//
// Main thread only.
class SpaceSaverView : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;
    using ChooseFolder = std::function<std::optional<QString>(QWidget *parent, const QString &startIn)>;

    SpaceSaverView(std::shared_ptr<SpaceSaverModel> model, Action close, Action changedOriginals, QString doneTitle,
                   QWidget *parent = nullptr);

    SpaceSaverModel &model() const { return *m_model; }
    // "Where should the resized photos go?"; a folder dialog unless replaced (tests).
    ChooseFolder chooseFolder;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *form();
    QWidget *headerCard();
    QWidget *sizeCards();
    QWidget *warningBlock();
    QWidget *placeCards();
    QWidget *formButtons();
    QWidget *progress();
    QWidget *summary(const QList<SpaceSaver::Result> &results);
    void refresh();
    void refreshForm();
    void refreshProgress();
    void setSize(SpaceSaverModel::Size size);
    void pickDestination();
    void save();

    std::shared_ptr<SpaceSaverModel> m_model;
    Action m_close;
    Action m_changedOriginals;
    QString m_doneTitle;
    SSBadge *m_badge;
    QStackedWidget *m_states;
    // The form
    QLabel *m_count = nullptr;
    QLabel *m_about = nullptr;
    QLabel *m_after = nullptr;
    QLabel *m_afterArrow = nullptr;
    QProgressBar *m_estimating = nullptr;
    SSCard *m_auto = nullptr;
    SSCard *m_max = nullptr;
    QLineEdit *m_maxText = nullptr;
    QFrame *m_warning = nullptr;
    QLabel *m_warningLine = nullptr;
    QButtonGroup *m_tooBig = nullptr;
    QPushButton *m_recommended = nullptr;
    SSCard *m_copies = nullptr;
    SSCard *m_originals = nullptr;
    QPushButton *m_destination = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_save = nullptr;
    // The progress
    SpaceSaverRing *m_ring = nullptr;
    QLabel *m_doneCount = nullptr;
    QLabel *m_timeLeft = nullptr;
    QLabel *m_last = nullptr;
    bool m_summaryShown = false;
};
