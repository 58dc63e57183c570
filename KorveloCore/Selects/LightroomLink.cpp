#include "KorveloCore/Selects/LightroomLink.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace LightroomLink {

namespace {

constexpr qint64 openForSeconds = 90;

std::optional<QDateTime> seenTime(const QString &value)
{
    bool isNumber = false;
    const double seconds = value.toDouble(&isNumber);
    // "inf" or "nan" would leave Lightroom open, or closed, for ever.
    if (!isNumber || !std::isfinite(seconds) || std::abs(seconds) > 1e14)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
}

void apply(Settings &settings, const QString &key, const QString &value)
{
    const std::optional<QString> present = value.isEmpty() ? std::nullopt : std::optional(value);
    if (key == u"preset") {
        if (present)
            settings.presets.append(value);
    } else if (key == u"default") {
        settings.defaultPreset = present;
    } else if (key == u"exportPreset") {
        settings.exportPreset = present;
    } else if (key == u"catalog") {
        settings.catalog = value;
    } else if (key == u"linked") {
        settings.linked.append(value);
    } else if (key == u"developPreset") {
        settings.developPresets.append(value);
    } else if (key == u"seen") {
        settings.seen = seenTime(value);
    }
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

QString jobName()
{
    const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6);
    return QString::asprintf("%.3f", seconds) + u'-' + tag + QStringLiteral(".job");
}

bool isJob(const QString &name)
{
    return name.endsWith(QStringLiteral(".job")) && !name.startsWith(u'.');
}

} // namespace

bool Settings::lightroomOpen(const QDateTime &now) const
{
    return seen && seen->msecsTo(now) < openForSeconds * 1000;
}

QString folder()
{
    static const QString shared = AppPaths::support() + QStringLiteral("/Lightroom");
    return shared;
}

QString jobsFolder()
{
    return folder() + QStringLiteral("/jobs");
}

Settings readSettings(const QByteArray &report)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(report);
    if (utf8.hasError())
        return {};
    Settings settings;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0)
            apply(settings, line.left(equals), line.mid(equals + 1));
    }
    return settings;
}

Settings settings()
{
    QFile report(folder() + QStringLiteral("/settings.txt"));
    if (!report.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = report.read(largestReport + 1);
    return bytes.size() > largestReport ? Settings() : readSettings(bytes);
}

Written write(const QMap<QString, QString> &fields, const QStringList &files, const QStringList &makes)
{
    Written written;
    QString text;
    // QMap keeps its keys in ascending order; they are ASCII, so that is byte order.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        text += field.key() + u'=' + oneLine(field.value()) + u'\n';
    for (const QString &file : files) {
        const QString path = Project::standardised(QFileInfo(file).absoluteFilePath());
        if (holdsLineBreak(path))
            written.leftOut.append(path);
        else
            text += QStringLiteral("file=") + path + u'\n';
    }
    for (const QString &make : makes)
        text += QStringLiteral("make=") + oneLine(make) + u'\n';
    if (!QDir().mkpath(jobsFolder())) {
        written.reason = QStringLiteral("The Lightroom jobs folder %1 can't be made.").arg(jobsFolder());
        return written;
    }
    try {
        AtomicFile::create(jobsFolder() + u'/' + jobName(), text.toUtf8());
        written.placed = true;
    } catch (const AtomicFile::Failure &failure) {
        written.reason = failure.sentence();
    }
    return written;
}

Written sendCollections(const Project &project)
{
    const QString base = project.root();
    const QString top = QFileInfo(base).fileName();
    const QMap<QString, QString> fields = {
        {QStringLiteral("kind"), QStringLiteral("collections")},
        {QStringLiteral("project"), Project::standardised(base)},
        {QStringLiteral("projectName"), project.name},
        {QStringLiteral("collection"), top},
    };
    const QStringList paths = project.wedding.value_or(false)
                                  ? project.weddingCollectionPaths()
                                  : Project::deliveryNames(project.deliveryCollections.value_or(QStringList()),
                                                           QFileInfo(project.folder).fileName(), project.firstDay);
    QStringList makes;
    for (const QString &path : paths)
        makes.append(top + u'/' + path);
    return write(fields, {}, makes);
}

int waiting()
{
    const QStringList names = QDir(jobsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return int(std::count_if(names.cbegin(), names.cend(), isJob));
}

} // namespace LightroomLink
