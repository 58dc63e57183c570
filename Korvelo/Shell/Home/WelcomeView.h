#pragma once

#include <QWidget>

#include <functional>

// The welcome window's content: a greeting, four numbered things worth knowing with the
// guide, support and site links, and "Get Started" (Return), which calls `close`.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    WelcomeView(std::function<void()> close, QWidget *parent = nullptr);

private:
    void addStep(int number, const QString &title, const QString &detail, QWidget *extra);
    QWidget *guideButton();
    QWidget *contactLinks();
    QWidget *footer();

    std::function<void()> m_close;
    class QVBoxLayout *m_layout;
};
