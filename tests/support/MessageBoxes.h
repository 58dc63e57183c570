#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <memory>

// What a modal message box said.
struct ShownBox
{
    QString text;
    QString informative;
};

// Reads the next modal message box from inside its event loop and dismisses it with its
// first button; what it said lands in the returned value (empty until then).
inline std::shared_ptr<ShownBox> dismissNextBox()
{
    auto shown = std::make_shared<ShownBox>();
    QTimer::singleShot(0, [shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown->text = box->text();
        shown->informative = box->informativeText();
        box->buttons().front()->click();
    });
    return shown;
}

// The same for a box that comes up later, from work queued meanwhile: looks for it every
// few milliseconds until it is up. Given a button's title, presses that one instead.
inline std::shared_ptr<ShownBox> dismissBoxWhenShown(const QString &button = {})
{
    auto shown = std::make_shared<ShownBox>();
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [shown, poll, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        shown->text = box->text();
        shown->informative = box->informativeText();
        const QList<QAbstractButton *> buttons = box->buttons();
        const auto titled = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [&button](const QAbstractButton *each) { return each->text() == button; });
        (titled == buttons.cend() ? buttons.front() : *titled)->click();
    });
    poll->start();
    return shown;
}
