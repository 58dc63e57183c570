#pragma once

#include "Korvelo/MainWindow/OutputDelivery.h"

// The program's delivery until the export engine, the mail sender and the keyring
// accounts arrive: photos render from their best picture (the decoded photo, or the
// embedded preview when it is as large) scaled and written as a JPEG with its IPTC values
// and no watermark; shared files are shown selected in the file manager. No e-mail account
// can be set up yet, so there are no secrets and delivery says it can't send.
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
