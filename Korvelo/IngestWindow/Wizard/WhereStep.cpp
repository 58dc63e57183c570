/*
 * Hands the model's project, tree and new files to the where-they-go view at each change, with
 * callbacks for just the actions allowed at that moment.
 */
#include "Korvelo/IngestWindow/Wizard/WhereStep.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/WhereTheyGo/WhereTheyGoView.h"

#include <QVBoxLayout>

WhereStep::WhereStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model), m_view(new WhereTheyGoView)
{
    setAccessibleName(QStringLiteral("Where they'll go"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    for (auto changed : {&IngestModel::projectChanged, &IngestModel::treeChanged, &IngestModel::plansChanged,
                         &IngestModel::runningChanged, &IngestModel::finishedChanged})
        connect(&m_model, changed, this, &WhereStep::refresh);
    refresh();
}

void WhereStep::refresh()
{
    const auto &project = m_model.project();
    m_view->setVisible(project.has_value());
    if (!project)
        return;
    // Starts with no callbacks and is built afresh each time: before a run all three are set,
    // during it none, and after it only the two for changing places.
    WhereTheyGoView::Callbacks callbacks;
    // The callbacks hold the model by reference and not this step, so the model must outlive the
    // view.
    IngestModel &model = m_model;
    if (!model.isRunning() && !model.isFinished())
        callbacks.onTick = [&model](const QString &path, bool included) { model.setFolder(path, included); };
    if (!model.isRunning()) {
        callbacks.onChangeCopyTo = [&model] { model.changeCopyTo(); };
        callbacks.onChangeBackup = [&model] { model.changeBackup(); };
    }
    m_view->setContent(*project, m_model.shownTree(), m_model.shownNewFiles(), std::move(callbacks));
}
