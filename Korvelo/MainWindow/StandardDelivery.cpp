#include "Korvelo/MainWindow/StandardDelivery.h"

#include "Korvelo/Common/FileManager.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Previews/Preview.h"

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
    writer.setQuality(int(std::lround(quality * 100)));
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error(writer.errorString().toStdString());
    IPTC::Changes changes;
    for (auto value = iptc.cbegin(); value != iptc.cend(); ++value)
        changes.insert(value.key(), IPTC::Value(value.value()));
    if (!changes.isEmpty())
        IPTC::writeEmbedded(changes, target, std::nullopt);
}

void StandardDelivery::deliver(const MailAccount &, const Mail &)
{
    throw std::runtime_error("No mail account can send from this computer yet.");
}

std::optional<QString> StandardDelivery::appPassword(const QString &)
{
    return std::nullopt;
}

std::optional<QString> StandardDelivery::googleRefreshToken(const QString &)
{
    return std::nullopt;
}

void StandardDelivery::share(const QStringList &files)
{
    FileManager::showItems(files);
}
