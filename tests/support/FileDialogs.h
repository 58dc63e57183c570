#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <memory>

// Answers the next modal file dialog (the program's own, not the desktop's) with `path`,
// from inside its event loop, as a user typing the path and pressing its accept button
// would; what the dialog was titled lands in the returned text.
inline std::shared_ptr<QString> answerFileDialog(const QString &path)
{
    auto title = std::make_shared<QString>();
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [title, poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        *title = dialog->windowTitle();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    poll->start();
    return title;
}
