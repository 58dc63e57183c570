#pragma once

#include "Korvelo/DeliveryWindows/OutputDelivery.h"

// The program's delivery: photos render and are written through the export engine (a
// JPEG fitted to the long edge, with its IPTC values and the watermark it is given); e-mails go through the mail sender with the secrets in the
// keyring; shared files are shown selected in the file manager.
class StandardDelivery : public OutputDelivery
{
public:
    void renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality,
                    const std::optional<Watermark> &watermark, const IPTC::Values &iptc,
                    const QString &target) override;
    void renderSocialJpeg(const Photo &photo, const SocialSize &size, const FramePlacement &placement, double quality,
                          const IPTC::Values &iptc, const QString &target) override;
    void deliver(const MailAccount &account, const Mail &mail) override;
    std::optional<QString> appPassword(const QString &address) override;
    std::optional<QString> googleRefreshToken(const QString &address) override;
    std::optional<QString> uploadPassword(const UploadConnection &connection) override;
    std::optional<QString> share(const QStringList &files) override;
};
