/*
 * Renders a photo into a JPEG file with its IPTC values, and hands mail, keyring look-ups and
 * shared files to the helpers that do that work. No state is kept between calls, so the methods
 * can be called in any order. Rendering reports its own failures as std::runtime_error, with text
 * saying what went wrong.
 */
#include "Korvelo/MainWindow/StandardDelivery.h"

#include "Korvelo/Common/FileManager.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Delivery/MailSender.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Support/MailKeychain.h"

#include <QImageWriter>

#include <cmath>
#include <stdexcept>

void StandardDelivery::renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality, const QString &,
                                  const IPTC::Values &iptc, const QString &target)
{
    const QImage picture = Preview::load(photo.url(), longEdge);
    if (picture.isNull())
        throw std::runtime_error("the picture couldn't be read");
    QImageWriter writer(target, "jpeg");
    // Qt takes 0 to 100 where `quality` is a fraction. Rounding matters: 0.29 * 100 is slightly
    // below 29 in a double, and plain truncation would give 28.
    writer.setQuality(int(std::lround(quality * 100)));
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(writer.errorString().toStdString());
    // The values go into the finished JPEG, so this has to follow the write above; with no values
    // the file isn't opened again.
    IPTC::Changes changes;
    for (auto value = iptc.cbegin(); value != iptc.cend(); ++value)
        changes.insert(value.key(), IPTC::Value(value.value()));
    if (!changes.isEmpty())
        IPTC::writeEmbedded(changes, target, std::nullopt);
}

void StandardDelivery::deliver(const MailAccount &account, const Mail &mail)
{
    const QByteArray message = MailSender::message(account, mail.to, mail.subject, mail.body, mail.attachments,
                                                   QDateTime::currentDateTime(), mail.boundary);
    MailSender::deliver(message, account, mail.to);
}

std::optional<QString> StandardDelivery::appPassword(const QString &address)
{
    return MailKeychain::passwordNow(address);
}

std::optional<QString> StandardDelivery::googleRefreshToken(const QString &address)
{
    return GoogleKeychain::refreshToken(address);
}

void StandardDelivery::share(const QStringList &files)
{
    FileManager::showItems(files);
}
