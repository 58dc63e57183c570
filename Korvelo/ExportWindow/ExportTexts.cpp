#include "Korvelo/ExportWindow/ExportTexts.h"

#include "Korvelo/Common/Controls/FormLabels.h"

#include <cmath>

namespace ExportTexts {

namespace {

// The size phrase of the headline and the sizing summary differ only in their words.
struct SizeWords
{
    QString none, fit, shortEdge, within, social;
};

QString sizeIn(const ExportSettings &settings, const SizeWords &words)
{
    switch (settings.scaling) {
    case ExportSettings::Scaling::None:
        return words.none;
    case ExportSettings::Scaling::Fit:
        return words.fit.arg(settings.fitBox);
    case ExportSettings::Scaling::ShortEdge:
        return words.shortEdge.arg(settings.shortEdge);
    case ExportSettings::Scaling::Custom:
        return words.within.arg(settings.customWidth).arg(settings.customHeight);
    case ExportSettings::Scaling::Megapixels:
        return number(settings.megapixels) + QStringLiteral(" megapixels");
    case ExportSettings::Scaling::Percent:
        return number(settings.percent) + u'%';
    case ExportSettings::Scaling::Social:
        return settings.social ? settings.social->label() : words.social;
    }
    return {};
}

} // namespace

QString number(double value)
{
    if (value == std::trunc(value) && std::isfinite(value))
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

QString qualityWord(double quality)
{
    if (quality >= 0.95)
        return QStringLiteral("Maximum");
    if (quality >= 0.85)
        return QStringLiteral("High");
    if (quality >= 0.7)
        return QStringLiteral("Good");
    if (quality >= 0.5)
        return QStringLiteral("Medium");
    return QStringLiteral("Low");
}

QString qualityReadout(double quality)
{
    return QString::number(std::lround(quality * 100)) + QStringLiteral("  ") + qualityWord(quality);
}

QString headline(const ExportJob &job, qsizetype photos, const QString &whereText)
{
    const QString counted = FormLabels::photoCount(photos);
    switch (job.kind) {
    case ExportJob::Kind::Gallery:
        return QStringLiteral("A web gallery of ") + counted;
    case ExportJob::Kind::Text:
        return QStringLiteral("A spreadsheet row for each of ") + counted;
    case ExportJob::Kind::Xml:
        return QStringLiteral("An XML file of ") + counted;
    case ExportJob::Kind::Kmz:
        return QStringLiteral("A map of ") + counted;
    case ExportJob::Kind::Photos:
        break;
    }
    const QString size = sizeIn(job.settings, {QStringLiteral("full size"), QStringLiteral("%1 px long edge"),
                                               QStringLiteral("%1 px short edge"), QStringLiteral("within %1 × %2 px"),
                                               QStringLiteral("a social size")});
    return counted + QStringLiteral(" as ") + ExportSettings::text(job.settings.format) + QStringLiteral(", ") + size +
           QStringLiteral(", into ") + whereText;
}

QString exportButton(ExportJob::Kind kind, qsizetype photos)
{
    if (kind != ExportJob::Kind::Photos)
        return QStringLiteral("Export…");
    return QStringLiteral("Export %1 Photo%2").arg(photos).arg(photos == 1 ? QString() : QStringLiteral("s"));
}

QString folderQuestion(qsizetype photos)
{
    return QStringLiteral("Export ") + FormLabels::photoCount(photos) + QStringLiteral(" to");
}

QString namingSummary(const ExportJob &job)
{
    return job.renameOn ? job.rename : QStringLiteral("Same as the original");
}

QString fileSummary(const ExportSettings &settings)
{
    QString text = ExportSettings::text(settings.format) + QStringLiteral(", ");
    if (settings.format != ExportSettings::Format::Tiff)
        text += QStringLiteral("quality %1, ").arg(std::lround(settings.quality * 100));
    if (settings.colorSpace == ExportSettings::ColorSpace::SRGB)
        return text + QStringLiteral("sRGB");
    return text + ExportSettings::text(settings.colorSpace);
}

QString sizeSummary(const ExportSettings &settings)
{
    return sizeIn(settings, {QStringLiteral("Full size"), QStringLiteral("Long edge %1 px"), QStringLiteral("Short edge %1 px"),
                             QStringLiteral("Within %1 × %2 px"), QStringLiteral("Social size")});
}

QString sharpeningSummary(const ExportSettings &settings)
{
    if (!settings.sharpening)
        return QStringLiteral("None");
    return ExportSettings::text(settings.sharpening->media) + QStringLiteral(", ") +
           ExportSettings::text(settings.sharpening->amount).toLower();
}

QString metadataSummary(const ExportSettings &settings)
{
    return ExportSettings::text(settings.metadata) + (settings.removeLocation ? QStringLiteral(", no location") : QString());
}

QString watermarkSummary(const ExportJob &job)
{
    if (!job.watermarkOn)
        return QStringLiteral("None");
    return job.watermark.text.isEmpty() ? QStringLiteral("Logo") : job.watermark.text;
}

QString rawSummary(const ExportSettings &settings)
{
    return ExportSettings::text(settings.rawSource);
}

} // namespace ExportTexts
