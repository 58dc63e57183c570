/*
 * Each refresh hands a copy of the folder to a pool thread, which queues the text back to the main
 * thread for present() to show. The timer runs between the show and hide events, and a measurement
 * under way when the line is hidden still arrives.
 */
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"

#include "Korvelo/IngestWindow/Drives/FreeSpace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

FreeSpaceLabel::FreeSpaceLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAccessibleName(QStringLiteral("Free space"));
    m_timer.setInterval(10'000);
    connect(&m_timer, &QTimer::timeout, this, &FreeSpaceLabel::refresh);
}

void FreeSpaceLabel::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    // Keeps the last folder's text from standing beside the new one while the drive is measured.
    clear();
    refresh();
}

void FreeSpaceLabel::refresh()
{
    if (m_folder.isEmpty())
        return;
    QPointer<FreeSpaceLabel> self(this);
    const QString folder = m_folder;
    QThreadPool::globalInstance()->start([self, folder] {
        const QString text = FreeSpace::text(folder);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, folder, text] {
                // Tested on the main thread, where widgets are destroyed, so the label can't
                // vanish between test and call.
                if (self)
                    self->present(folder, text);
            },
            Qt::QueuedConnection);
    });
}

void FreeSpaceLabel::present(const QString &folder, const QString &text)
{
    if (folder != m_folder)
        return;
    setText(text);
    emit measured();
}

void FreeSpaceLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    m_timer.start();
    refresh();
}

void FreeSpaceLabel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QLabel::hideEvent(event);
}
