#pragma once

#include <QFrame>

class QVBoxLayout;

// One numbered step of the ingest wizard on its rounded card: the number in an accent
// circle, the title, and the step's content under it.
class StepCard : public QFrame
{
    Q_OBJECT

public:
    StepCard(int number, const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Adds a child under the title; the card takes it.
    void addContent(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class QLabel *m_title = nullptr;
    QVBoxLayout *m_content = nullptr;
};
