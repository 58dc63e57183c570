/*
 * Reads typed recipients through the mail sender's own parser and packs attachments greedily, in
 * order, into size-limited messages.
 */
#include "Korvelo/DeliveryWindows/MailBatches.h"

#include "KorveloCore/Delivery/MailSender.h"

QStringList MailBatches::recipients(const QString &typed)
{
    return MailSender::recipients(typed);
}

QList<QList<int>> MailBatches::batches(const QList<qint64> &sizes, qint64 limit)
{
    QList<QList<int>> batches;
    qint64 total = 0;
    for (int at = 0; at < sizes.size(); ++at) {
        // With limit 10, sizes 6, 4, 12, 1 give [0, 1], [2], [3]: a total equal to the limit still
        // fits.
        if (batches.isEmpty() || (!batches.last().isEmpty() && total + sizes[at] > limit)) {
            batches.append(QList<int>());
            total = 0;
        }
        batches.last().append(at);
        total += sizes[at];
    }
    return batches;
}
