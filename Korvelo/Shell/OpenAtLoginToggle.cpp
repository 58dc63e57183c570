#include "Korvelo/Shell/OpenAtLoginToggle.h"

#include "Korvelo/Shell/Launch/OpenAtLogin.h"
#include "Korvelo/Shell/Home/TextStyles.h"
#include "Platform/Errors/Error.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

OpenAtLoginToggle::OpenAtLoginToggle(QWidget *parent)
    : QWidget(parent)
    , m_switch(new QCheckBox(tr("Open quietly at login (Space Saver in the launcher)"), this))
    , m_problem(TextStyles::problem(this))
{
    setObjectName(anchor);
    m_switch->setAccessibleName(m_switch->text());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_switch);
    layout->addWidget(TextStyles::secondary(tr("No windows open at login, just the launcher icon: right-click it for Space Saver."), this, true));
    layout->addWidget(m_problem);
    showStatus();
    connect(m_switch, &QCheckBox::toggled, this, &OpenAtLoginToggle::change);
}

QString OpenAtLoginToggle::problem() const
{
    return m_problem->text();
}

void OpenAtLoginToggle::showEvent(QShowEvent *event)
{
    showStatus();
    QWidget::showEvent(event);
}

void OpenAtLoginToggle::change(bool on)
{
    QString failure;
    try {
        OpenAtLogin::set(on);
    } catch (const Korvelo::Error &error) {
        failure = error.sentence();
    }
    // The switch shows what the entry now is, whether the change worked or not.
    showStatus();
    TextStyles::showProblem(m_problem, failure);
}

void OpenAtLoginToggle::showStatus()
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(OpenAtLogin::isRegistered());
}
