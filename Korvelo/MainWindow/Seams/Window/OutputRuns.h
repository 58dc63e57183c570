#pragma once

#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Library;
struct EmailSettings;
struct UploadConnection;

// The runs that send photos out of the program once a command's sheet has asked how: the
// social crop before a social size, e-mails and uploads.
class OutputRuns
{
public:
    virtual ~OutputRuns() = default;

    // The social crop sheet for `photos`, from `size` (else the size used last), with
    // `action` on its confirm button; `done` only once the user confirms.
    using SocialCropDone = std::function<void(const SocialSize &size, const QList<FramePlacement> &placements)>;
    virtual void checkSocialCrop(const QList<Photo> &photos, const std::optional<SocialSize> &size,
                                 const QString &action, SocialCropDone done) = 0;
    // The photos at `ids` in `library`.
    virtual void runEmail(const EmailSettings &settings, const QList<int> &ids,
                          const std::shared_ptr<Library> &library) = 0;
    virtual void runUpload(const UploadConnection &connection, bool jpegs, const QList<int> &ids,
                           const std::shared_ptr<Library> &library) = 0;
};
