#include "Korvelo/IngestWindow/Shared/IngestLogWindow.h"

#include "Korvelo/Common/Windows/HostedWindow.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// The log's text, or the sentence saying why there is none.
QString logText(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("The ingest log at %1 couldn't be read: %2.").arg(path, log.errorString());
    return QString::fromUtf8(log.readAll());
}

} // namespace

IngestLogWindow::IngestLogWindow() = default;

IngestLogWindow::~IngestLogWindow() = default;

void IngestLogWindow::show(const QString &path)
{
    if (!m_window) {
        m_text = new QPlainTextEdit;
        m_text->setReadOnly(true);
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_text->setAccessibleName(QStringLiteral("Log"));
        m_window = std::make_unique<HostedWindow>(QStringLiteral("Ingest Log"), QSize(760, 520),
                                                  QStringLiteral("IngestLog"), m_text);
    }
    m_text->setPlainText(logText(path));
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    m_window->showWindow();
}
