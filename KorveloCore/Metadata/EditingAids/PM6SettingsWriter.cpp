/*
 * Carries imported Photo Mechanic 6 values into this program's own settings. Single values go
 * through the put() overloads, which end in the QVariant one. Print and slide-show texts live
 * inside JSON records, so their methods load the saved record, change the imported fields and
 * store it whole. The overwrite flag decides whether stored values may be replaced, except for the
 * ingest destination, which ignores it.
 */
#include "KorveloCore/Metadata/EditingAids/PM6SettingsWriter.h"

#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// This key and the next repeat those PrintSettings and SlideShowSettings save under; if they
// drifted apart, mayWrite() would test another setting than the one save() replaces.
const QString printKey = QStringLiteral("printSettings");
const QString slideShowKey = QStringLiteral("slideShow");
const QString primaryKey = QStringLiteral("ingestPrimary");

// "/" is one component, "/Volumes" two, "/Volumes/Work" three.
int components(const QString &path)
{
    return 1 + int(path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).path();
}

// Folders a desktop (or a Mac, for a path carried over) mounts drives in, and the root.
bool holdsDrives(const QString &folder)
{
    const QString user = qEnvironmentVariable("USER");
    QStringList folders = {QStringLiteral("/"), QStringLiteral("/Volumes"), QStringLiteral("/media"),
                           QStringLiteral("/mnt"), QStringLiteral("/run/media")};
    // Without a user name the entries would end in a slash and match no cleaned path.
    if (!user.isEmpty())
        folders << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    return folders.contains(folder);
}

} // namespace

PM6SettingsWriter::PM6SettingsWriter(Defaults &settings, bool overwrite)
    : m_settings(settings)
    , m_overwrite(overwrite)
{
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<QVariant> &value)
{
    if (!value || (!m_overwrite && m_settings.contains(key)))
        return false;
    m_settings.setValue(key, *value);
    return true;
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<bool> &value)
{
    // Naming optional<QVariant> selects the first overload instead of calling this one again; an
    // absent value stays absent.
    return put(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<QString> &value)
{
    return put(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

void PM6SettingsWriter::printTexts(const PM6Settings &source)
{
    const std::optional<QString> header = source.text(QStringLiteral("PrintContactSheetHeader"));
    std::optional<QString> footer = source.text(QStringLiteral("PrintContactSheetFooter"));
    const std::optional<QString> caption = source.text(QStringLiteral("PrintContactSheetThumbTitle"));
    // The check covers the whole record: without overwriting, one already stored keeps all three
    // texts.
    if ((!header && !footer && !caption) || !mayWrite(printKey))
        return;
    PrintSettings print = PrintSettings::saved(m_settings);
    print.header = header.value_or(print.header);
    // "Page: {page}" becomes "Page {page}", the form of the default footer.
    if (footer)
        print.footer = footer->replace(QStringLiteral("Page: "), QStringLiteral("Page "));
    print.caption = caption.value_or(print.caption);
    print.save(m_settings);
}

void PM6SettingsWriter::slideShowText(const PM6Settings &source)
{
    const std::optional<QString> text = source.text(QStringLiteral("SlideshowRenderTextEdit"));
    const std::optional<QString> delay = source.text(QStringLiteral("SlideshowDelaySecondsEdit"));
    bool isNumber = false;
    const double seconds = delay ? delay->trimmed().toDouble(&isNumber) : 0;
    if ((!text && !isNumber) || !mayWrite(slideShowKey))
        return;
    SlideShowSettings show = SlideShowSettings::saved(m_settings);
    show.text = text.value_or(show.text);
    // Qt also parses "nan" as a number, and clamp() would let it through. "0.5" becomes 1, "45"
    // becomes 20.
    if (isNumber && std::isfinite(seconds))
        show.seconds = std::clamp(seconds, SlideShowSettings::minSeconds, SlideShowSettings::maxSeconds);
    show.save(m_settings);
}

bool PM6SettingsWriter::mayWrite(const QString &key) const
{
    return m_overwrite || !m_settings.contains(key);
}

void PM6SettingsWriter::ingestDestination(const std::optional<QString> &path)
{
    if (!path || !QDir::isAbsolutePath(*path) || !m_settings.stringValue(primaryKey).value_or(QString()).isEmpty())
        return;
    QString folder = QDir::cleanPath(*path);
    // With "/Volumes/Work/Photos/Jobs/Today" and no "Today" on disk, this stops at "Jobs" and the
    // destination becomes "/Volumes/Work". With the drive absent it climbs to "/Volumes", too
    // short a path, and nothing is stored.
    while (components(folder) > 2 && !QFileInfo::exists(folder))
        folder = parentOf(folder);
    if (!QFileInfo::exists(folder) || components(folder) < 3)
        return;
    const QString destination = parentOf(parentOf(folder));
    if (!holdsDrives(destination))
        m_settings.setValue(primaryKey, destination);
}
