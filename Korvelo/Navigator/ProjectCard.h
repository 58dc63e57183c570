#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

class QAbstractButton;

// A project in the navigator's projects list with the new look on: a hand-drawn card with
// the project's name, dates, kind and its three stage pills ("Ingested", "Culled",
// "Delivered"), which flip their flag when clicked. The card of the project the navigator
// is inside (`open`) is taller, names the backup drive and carries three buttons.
//
// It holds a copy of the project: a changed project shows on the next card the navigator
// makes. Clicks on a pill are tested against the pills as last drawn; every other click
// goes on to the list, which selects the row.
//
// Main thread only.
class ProjectCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QStringList stages = {QStringLiteral("Ingested"), QStringLiteral("Culled"),
                                              QStringLiteral("Delivered")};

    ProjectCard(const Project &project, bool open, QWidget *parent = nullptr);

    const Project &project() const { return m_project; }
    bool isOpen() const { return m_open; }
    // Where the pills were last drawn, in pill order, in the card's coordinates.
    const QList<QRectF> &pillRects() const { return m_pillRects; }

    // "Event · 3 days", "Video · 1 day", "Wedding season · 2 shoots".
    static QString kind(const Project &project);
    // The dates text without its trailing " (n days)".
    static QString shownDates(const Project &project);
    // The project's flag for one of `stages`; any other text stands for "Delivered".
    static bool flag(const Project &project, const QString &stage);
    static void setFlag(Project &project, const QString &stage, bool value);

    // The project, the pill's label and the value asked for.
    std::function<void(const Project &, const QString &, bool)> onStage;
    std::function<void(const Project &)> onIngest;
    std::function<void(const Project &)> onPeople;
    // Shows the project folder selected in the file manager; replaceable for tests.
    std::function<void(const QString &folder)> reveal;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF inner() const;
    bool highlighted() const;
    QString kindLine() const;
    void addButton(const QString &title, std::function<void()> action);
    void paintBody(QPainter &painter, const QPainterPath &outline);
    void paintPills(QPainter &painter, const QRectF &r);
    void askStage(int pill);

    const Project m_project;
    const bool m_open;
    QList<QRectF> m_pillRects;
    QList<QAbstractButton *> m_buttons;
    // Stand-ins that give each drawn pill an accessible check box at its place; they take
    // no clicks of the mouse.
    QList<QAbstractButton *> m_pillAccess;
};
