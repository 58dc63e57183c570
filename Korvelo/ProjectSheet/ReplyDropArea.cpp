#include "Korvelo/ProjectSheet/ReplyDropArea.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Platform/Files/FileDescriptor.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

ReplyDropArea::ReplyDropArea(QWidget *parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
    setAccessibleName(QStringLiteral("Drop the reply here"));
    auto *items = new QHBoxLayout(this);
    items->setContentsMargins(10, 10, 10, 10);
    items->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("document-import")).pixmap(22, 22));
    items->addWidget(icon);
    QLabel *hint = FormLabels::secondary(FormLabels::label(QStringLiteral("Drop hint"), this));
    hint->setText(QStringLiteral("Drop the reply here"));
    hint->setWordWrap(false);
    items->addWidget(hint);
    items->addStretch();
    QPushButton *paste = FormLabels::button(QStringLiteral("Paste Reply"), this);
    connect(paste, &QPushButton::clicked, this, [this] { emit textArrived(QGuiApplication::clipboard()->text()); });
    items->addWidget(paste);
}

QString ReplyDropArea::replyFileText(const QString &path)
{
    // Opened first, without waiting for a writer, then judged by what was opened: a name
    // checked and then opened could by then be a pipe that holds the reader for good.
    const FileDescriptor opened(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat facts = {};
    if (!opened.isOpen() || ::fstat(opened.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return {};
    QFile file;
    if (!file.open(opened.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const QByteArray bytes = file.read(largestReply + 1);
    if (bytes.size() > largestReply)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString() : text;
}

bool ReplyDropArea::drop(const QMimeData &data)
{
    if (data.hasUrls() && !data.urls().isEmpty()) {
        const QUrl first = data.urls().constFirst();
        const QString path = first.isLocalFile() ? first.toLocalFile() : QString();
        QThreadPool::globalInstance()->start([self = QPointer<ReplyDropArea>(this), path] {
            const QString text = path.isEmpty() ? QString() : replyFileText(path);
            QMetaObject::invokeMethod(
                qApp, [self, text] {
                    if (self)
                        emit self->textArrived(text);
                },
                Qt::QueuedConnection);
        });
        return true;
    }
    if (!data.hasText())
        return false;
    // Handed on after the drop returns, as a file's text is.
    QMetaObject::invokeMethod(
        this, [this, text = data.text()] { emit textArrived(text); }, Qt::QueuedConnection);
    return true;
}

void ReplyDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls() && !event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    setDropping(true);
}

void ReplyDropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    QFrame::dragLeaveEvent(event);
    setDropping(false);
}

void ReplyDropArea::dropEvent(QDropEvent *event)
{
    setDropping(false);
    if (drop(*event->mimeData()))
        event->acceptProposedAction();
}

void ReplyDropArea::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = m_dropping ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
    if (!m_dropping)
        line.setAlphaF(0.5);
    QPen dashed(line, 1, Qt::CustomDashLine);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void ReplyDropArea::setDropping(bool dropping)
{
    if (dropping == m_dropping)
        return;
    m_dropping = dropping;
    update();
}
