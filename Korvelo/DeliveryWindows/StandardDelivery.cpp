/*
 * Carries out each delivery step by handing it on: rendering and writing to the exporter, mail to
 * the mail sender, secrets to the keychains, showing files to the file manager. No state is kept
 * between calls, so both render methods build their export settings afresh from their arguments.
 */
#include "Korvelo/DeliveryWindows/StandardDelivery.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Delivery/MailSender.h"
#include "KorveloCore/Delivery/UploadKeychain.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Support/MailKeychain.h"

#include <stdexcept>

void StandardDelivery::renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality,
                                  const std::optional<Watermark> &watermark, const IPTC::Values &iptc,
                                  const QString &target)
{
    ExportSettings settings;
    settings.quality = quality;
    // Without a long edge the scaling stays at the ExportSettings default; fitBox is set only
    // together with Fit.
    if (longEdge) {
        settings.scaling = ExportSettings::Scaling::Fit;
        settings.fitBox = *longEdge;
    }
    settings.watermark = watermark;
    // The text goes in as it stands, because the caller has already filled it for this photo.
    const std::optional<QString> text = watermark ? std::optional(watermark->text) : std::nullopt;
    // Nothing is caught here, so an exception from either step reaches the caller, which is how
    // OutputDelivery reports failure.
    Exporter::write(Exporter::render(photo, settings, text), target, photo, settings, iptc);
}

void StandardDelivery::renderSocialJpeg(const Photo &photo, const SocialSize &size, const FramePlacement &placement,
                                        double quality, const IPTC::Values &iptc, const QString &target)
{
    ExportSettings settings;
    settings.quality = quality;
    // The target size travels in the settings, while the placement goes straight to render(). No
    // watermark is set here, so its text is none.
    settings.scaling = ExportSettings::Scaling::Social;
    settings.social = size;
    Exporter::write(Exporter::render(photo, settings, std::nullopt, placement), target, photo, settings, iptc);
}

void StandardDelivery::deliver(const MailAccount &account, const Mail &mail)
{
    // The whole message is built before delivery starts; the recipients are needed both in it and
    // for the delivery itself.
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

std::optional<QString> StandardDelivery::uploadPassword(const UploadConnection &connection)
{
    return UploadKeychain::passwordNow(connection);
}

std::optional<QString> StandardDelivery::share(const QStringList &files)
{
    return FileManager::showItems(files);
}
