#pragma once

#include "KorveloCore/Export/SocialSize.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Shares the photos acted on, telling what came of it where the user asked.
class PhotoSharing
{
public:
    virtual ~PhotoSharing() = default;

    // The social size each photo is cut to, with its placement in the frame.
    using SocialCut = std::pair<SocialSize, QList<FramePlacement>>;
    using Tell = std::function<void(const QString &message, bool good, bool info)>;
    // `ids` none: the operation photos; `tell` none: the main window's banner.
    virtual void sharePhotos(const std::optional<QList<int>> &ids, const std::optional<SocialCut> &social, Tell tell) = 0;
};
