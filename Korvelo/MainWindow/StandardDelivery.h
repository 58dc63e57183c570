#pragma once

#include "Korvelo/MainWindow/OutputDelivery.h"

// The program's delivery: photos render from their best picture (the decoded photo, or the
// embedded preview when it is as large) scaled and written as a JPEG with its IPTC values
// and no watermark, until the export engine arrives; e-mails go through the mail sender
// with the secrets in the keyring; shared files are shown selected in the file manager.
class StandardDelivery : public OutputDelivery
{
public:
    void renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality, const QString &watermark,
                    const IPTC::Values &iptc, const QString &target) override;
    void deliver(const MailAccount &account, const Mail &mail) override;
    std::optional<QString> appPassword(const QString &address) override;
    std::optional<QString> googleRefreshToken(const QString &address) override;
    void share(const QStringList &files) override;
};
