#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Splitting e-mails: the recipients typed in the "To" field, and attachments grouped into
// messages that fit the mail server's limit.
namespace MailBatches {

// The attachment limit of one message, in bytes.
constexpr qint64 limit = 16'000'000;

// The addresses in `typed`, as the mail sender reads them (MailSender::recipients).
QStringList recipients(const QString &typed);
// The positions of `sizes` in order, grouped: a group is closed when the next file would
// take its total above `limit`; a larger file travels alone.
QList<QList<int>> batches(const QList<qint64> &sizes, qint64 limit);

} // namespace MailBatches
