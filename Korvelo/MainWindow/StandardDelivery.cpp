#include "Korvelo/MainWindow/StandardDelivery.h"

#include "Korvelo/Common/FileManager.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"

#include <stdexcept>

void StandardDelivery::renderJpeg(const Photo &photo, std::optional<int> longEdge, double quality,
                                  const QString &watermark, const IPTC::Values &iptc, const QString &target)
{
    ExportSettings settings;
    settings.quality = quality;
    if (longEdge) {
        settings.scaling = ExportSettings::Scaling::Fit;
        settings.fitBox = *longEdge;
    }
    if (!watermark.isEmpty()) {
        settings.watermark = Watermark{};
        settings.watermark->text = watermark;
    }
    Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings, iptc);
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
