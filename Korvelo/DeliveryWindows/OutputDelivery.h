#pragma once

#include "KorveloCore/Delivery/MailAccount.h"
#include "KorveloCore/Delivery/UploadConnection.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Export/Watermark.h"
#include "KorveloCore/Metadata/IPTC.h"

#include <QString>
#include <QStringList>

#include <optional>

class Photo;

// What sharing, e-mailing and uploading photos need from the world outside the sheet: a photo
// rendered to a JPEG, an e-mail delivered, the mail and upload secrets in the keyring, and prepared
// files offered to the user. Tests put a fake in that records each call; StandardDelivery
// is the program's own. Every member but share() is called from a background thread.
class OutputDelivery
{
public:
    virtual ~OutputDelivery() = default;

    struct Mail
    {
        QString from;
        QStringList to;
        QString subject;
        QString body;
        QStringList attachments; // file paths, in order
        QString boundary;        // the MIME boundary, "KV-" and a new UUID
    };

    // Writes `photo` as a JPEG at `target`, fitted within `longEdge` pixels (none: full
    // size), at `quality` (0 to 1), with `watermark` drawn on it (its text already filled
    // for this photo) when there is one, with `iptc` in its metadata, never over an
    // existing file. Throws std::exception with the reason when it can't.
    virtual void renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality,
                            const std::optional<Watermark> &watermark, const IPTC::Values &iptc,
                            const QString &target) = 0;
    // Writes `photo` as a JPEG of exactly `size`'s pixels, cut to its frame at `placement`,
    // otherwise as renderJpeg does.
    virtual void renderSocialJpeg(const Photo &photo, const SocialSize &size, const FramePlacement &placement,
                                  double quality, const IPTC::Values &iptc, const QString &target) = 0;
    // Sends one e-mail through `account`; throws std::runtime_error with the reason.
    virtual void deliver(const MailAccount &account, const Mail &mail) = 0;
    // The account's app password, or its Google refresh token, from the keyring.
    virtual std::optional<QString> appPassword(const QString &address) = 0;
    virtual std::optional<QString> googleRefreshToken(const QString &address) = 0;
    // The upload connection's password from the keyring.
    virtual std::optional<QString> uploadPassword(const UploadConnection &connection) = 0;
    // Offers prepared files to the user, who drags or attaches them from there; when
    // nothing on the desktop showed them, the sentence to tell the user.
    virtual std::optional<QString> share(const QStringList &files) = 0;
};
