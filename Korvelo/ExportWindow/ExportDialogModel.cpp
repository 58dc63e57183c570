#include "Korvelo/ExportWindow/ExportDialogModel.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/ProjectExports.h"
#include "Platform/Settings/Defaults.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

const QString angle = QStringLiteral(" \u203A ");

QStringList storedOpenSections()
{
    if (const std::optional<QStringList> stored = Defaults::standard().stringListValue(ExportDialogModel::openSectionsKey))
        return *stored;
    return ExportDialogModel::defaultOpenSections;
}

// Blanks and tabs typed around a preset's name are not part of it; line breaks are, so a
// name pasted with one stays as it was pasted.
QString trimmedName(const QString &typed)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0, end = typed.size();
    while (start < end && blank(typed.at(start)))
        ++start;
    while (end > start && blank(typed.at(end - 1)))
        --end;
    return typed.mid(start, end - start);
}

bool sameName(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The IPTC values the photo's file would carry: its own, with the global metadata template
// applied when the job asks for it; empty fields left out.
IPTC::Values exportedIPTC(const ExportJob &job, const Variables::Context &context)
{
    IPTC::Values values = context.iptc;
    if (job.applyTemplate) {
        const auto changes = MetadataTemplate::stored(MetadataTemplate::key).changes(values, &context);
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            values.insert(change.key(), change.value().value_or(QString()));
    }
    values.removeIf([](const auto &field) { return field.value().isEmpty(); });
    return values;
}

} // namespace

const QStringList ExportDialogModel::defaultOpenSections{QStringLiteral("Export Location"), QStringLiteral("File Naming"),
                                                         QStringLiteral("File Settings"), QStringLiteral("Image Sizing")};

struct ExportDialogModel::Preview
{
    Photo photo;
    ExportSettings settings;
    QString watermarkText;
    IPTC::Values iptc;
    qsizetype count = 0;
    qint64 generation = 0;
};

ExportDialogModel::ExportDialogModel(QList<Photo> photos, ContextOf context, QObject *parent)
    : QObject(parent)
    , m_photos(std::move(photos))
    , m_context(std::move(context))
    , m_job(ExportJob::saved().withCurrentSocialSize())
    , m_mine(ExportPreset::mine())
    , m_previewText(QStringLiteral("Working out the first photo…"))
{
    const QStringList open = storedOpenSections();
    m_open = QSet<QString>(open.cbegin(), open.cend());
    m_pending.setSingleShot(true);
    m_pending.setInterval(previewDelayMs);
    connect(&m_pending, &QTimer::timeout, this, [this] {
        const Preview preview = previewRequest();
        QPointer<ExportDialogModel> model(this);
        QThreadPool::globalInstance()->start([preview, model] {
            QImage image;
            QString text;
            try {
                const QImage rendered = Exporter::render(preview.photo, preview.settings, preview.watermarkText);
                const qint64 bytes = Exporter::encode(rendered, preview.photo, preview.settings, preview.iptc).size();
                image = thumbnail(rendered, previewLongSide);
                text = QStringLiteral("%1 × %2 pixels · %3").arg(rendered.width()).arg(rendered.height()).arg(fileSize(bytes));
                if (preview.count >= 2)
                    text += QStringLiteral(" · about %1 for all %2").arg(total(double(preview.count) * double(bytes))).arg(preview.count);
            } catch (const std::exception &failure) {
                text = QStringLiteral("Couldn't make the first photo: ") + QString::fromUtf8(failure.what());
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [model, generation = preview.generation, image, text] {
                    if (model)
                        model->publish(generation, image, text);
                },
                Qt::QueuedConnection);
        });
    });
    schedulePreview();
}

void ExportDialogModel::setJob(const ExportJob &job)
{
    const ExportJob before = m_job;
    m_job = job;
    if (m_job.settings.scaling == ExportSettings::Scaling::Social && !m_job.settings.social)
        m_job.settings.social = SocialSize::saved().constFirst();
    if (m_job != before) {
        m_preset.reset();
        schedulePreview();
    }
    emit changed();
}

void ExportDialogModel::setNaming(bool naming)
{
    m_naming = naming;
    emit changed();
}

void ExportDialogModel::setNewName(const QString &name)
{
    m_newName = name;
    emit changed();
}

void ExportDialogModel::setOpen(const QSet<QString> &open)
{
    m_open = open;
    Defaults::standard().setValue(openSectionsKey, QStringList(m_open.cbegin(), m_open.cend()));
    emit changed();
}

void ExportDialogModel::apply(const ExportPreset &preset)
{
    ExportJob job = preset.job;
    if (!job.folderPath)
        job.folderPath = m_job.folderPath;
    if (job.watermark == Watermark())
        job.watermark = m_job.watermark;
    setJob(job.withCurrentSocialSize());
    m_preset = preset.name;
    emit changed();
}

void ExportDialogModel::saveAsPreset()
{
    const QString name = trimmedName(m_newName);
    if (name.isEmpty())
        return;
    m_mine.removeIf([&](const ExportPreset &preset) { return sameName(preset.name, name); });
    m_mine.append(ExportPreset{name, m_job});
    storeMine();
    m_preset = name;
    m_naming = false;
    m_newName.clear();
    emit changed();
}

void ExportDialogModel::deletePreset(const QString &name)
{
    m_mine.removeIf([&](const ExportPreset &preset) { return sameName(preset.name, name); });
    storeMine();
    if (m_preset && *m_preset == name)
        m_preset.reset();
    emit changed();
}

void ExportDialogModel::storeMine()
{
    ExportPreset::setMine(m_mine);
}

QString ExportDialogModel::exampleName() const
{
    if (m_photos.isEmpty())
        return {};
    const QFileInfo file(m_photos.constFirst().url());
    const QString base = m_job.renameOn ? Variables::evaluate(m_job.rename, firstContext()) : file.completeBaseName();
    return file.fileName() + QStringLiteral("  \u2192  ") + base + u'.' + Exporter::fileExtension(m_job.settings.format);
}

std::optional<QString> ExportDialogModel::exportsFolder() const
{
    if (m_photos.isEmpty())
        return std::nullopt;
    return ProjectExports::folderFor(m_photos.constFirst().url());
}

QString ExportDialogModel::label(ExportJob::Location location) const
{
    switch (location) {
    case ExportJob::Location::Subfolder:
        return exportsFolder() ? QStringLiteral("A new folder in FINALS \u203A Exports")
                               : QStringLiteral("A new folder next to the originals");
    case ExportJob::Location::Folder:
        return QStringLiteral("A folder I choose");
    case ExportJob::Location::Original:
        return QStringLiteral("The same folder as the originals");
    case ExportJob::Location::Ask:
        return QStringLiteral("Ask me each time");
    }
    return {};
}

Variables::Context ExportDialogModel::firstContext() const
{
    return m_photos.isEmpty() ? Variables::Context(QStringLiteral("/"), PhotoInfo()) : m_context(0);
}

QString ExportDialogModel::whereText() const
{
    switch (m_job.location) {
    case ExportJob::Location::Original:
        return QStringLiteral("beside the originals");
    case ExportJob::Location::Ask:
        return QStringLiteral("a folder you choose next");
    case ExportJob::Location::Folder: {
        if (!m_job.folderPath)
            return QStringLiteral("(choose a folder)");
        const QFileInfo folder(*m_job.folderPath);
        return QFileInfo(folder.path()).fileName() + angle + folder.fileName();
    }
    case ExportJob::Location::Subfolder:
        break;
    }
    const QString subfolder = Variables::evaluate(m_job.subfolder, firstContext());
    if (exportsFolder())
        return subfolder.isEmpty() ? QStringLiteral("FINALS \u203A Exports") : QStringLiteral("FINALS \u203A Exports") + angle + subfolder;
    if (subfolder.isEmpty())
        return QStringLiteral("beside the originals");
    const QString holder = m_photos.isEmpty() ? QStringLiteral("the originals' folder")
                                              : QFileInfo(QFileInfo(m_photos.constFirst().url()).path()).fileName();
    return holder + angle + subfolder;
}

std::optional<QString> ExportDialogModel::blocker() const
{
    if (m_job.kind == ExportJob::Kind::Photos && m_job.location == ExportJob::Location::Folder && !m_job.folderPath)
        return QStringLiteral("Choose the folder to export to.");
    return std::nullopt;
}

void ExportDialogModel::schedulePreview()
{
    m_pending.stop();
    if ((m_job.kind != ExportJob::Kind::Photos && m_job.kind != ExportJob::Kind::Gallery) || m_photos.isEmpty()) {
        m_previewImage = QImage();
        emit changed();
        return;
    }
    ++m_generation;
    m_pending.start();
}

ExportDialogModel::Preview ExportDialogModel::previewRequest() const
{
    Preview preview{m_photos.constFirst(), m_job.settings, {}, {}, m_photos.size(), m_generation};
    if (m_job.kind == ExportJob::Kind::Gallery) {
        preview.settings = ExportSettings();
        preview.settings.scaling = ExportSettings::Scaling::Fit;
        preview.settings.fitBox = m_job.galleryLongEdge;
        preview.settings.quality = 0.85;
    }
    const bool watermarked = m_job.kind == ExportJob::Kind::Gallery ? m_job.galleryWatermark : m_job.watermarkOn;
    preview.settings.watermark = watermarked ? std::optional<Watermark>(m_job.watermark) : std::nullopt;
    const Variables::Context context = m_context(0);
    if (preview.settings.watermark)
        preview.watermarkText = Variables::evaluate(preview.settings.watermark->text, context);
    preview.iptc = exportedIPTC(m_job, context);
    return preview;
}

void ExportDialogModel::publish(qint64 generation, const QImage &image, const QString &text)
{
    if (generation != m_generation)
        return;
    m_previewImage = image;
    m_previewText = text;
    emit changed();
    emit previewShown();
}

QImage ExportDialogModel::thumbnail(const QImage &image, int longSide)
{
    const int longer = std::max(image.width(), image.height());
    if (longer <= 0)
        return image;
    const double scale = std::min(double(longSide) / longer, 1.0);
    const QSize size(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)));
    QImage scaled = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return image;
    if (image.colorSpace().isValid())
        scaled.convertToColorSpace(QColorSpace::SRgb);
    else
        scaled.setColorSpace(QColorSpace::SRgb);
    return scaled;
}

QString ExportDialogModel::total(double bytes)
{
    if (bytes >= 1e9)
        return QString::asprintf("%.1f GB", bytes / 1073741824.0);
    return QString::asprintf("%.0f MB", bytes / 1048576.0);
}

QString ExportDialogModel::fileSize(qint64 bytes)
{
    const double megabytes = double(bytes) / 1048576.0;
    if (megabytes >= 1)
        return QString::asprintf("%.1f MB", megabytes);
    return QString::asprintf("%.0f KB", double(bytes) / 1024.0);
}
