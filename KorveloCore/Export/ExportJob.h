#pragma once

#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/Watermark.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What one run of the export command carries out: what to make, where photo files go,
// what happens when a name is taken, renaming, the picture settings, the job's watermark,
// the metadata template, the after-action, and the gallery and spreadsheet settings. The
// last job started is remembered in the settings; the e-mail and upload commands read it
// for their picture settings and watermark. A plain value; any thread.
//
// The enumerations' texts are what the export window shows and what is stored, in
// declaration order; "Show in Finder" is a stored text and stays as it is.
struct ExportJob
{
    enum class Kind { Photos, Gallery, Text, Xml, Kmz };
    enum class Location { Subfolder, Folder, Original, Ask };
    enum class Existing { Number, Skip };
    enum class After { Nothing, Finder, Sheet };

    Kind kind = Kind::Photos;
    Location location = Location::Subfolder;
    QString subfolder = QStringLiteral("JPEG"); // a template; "/" separates nested folders
    std::optional<QString> folderPath;
    Existing existing = Existing::Number;
    bool renameOn = false;
    QString rename = QStringLiteral("{filenamebase}");
    ExportSettings settings;
    bool watermarkOn = false;
    Watermark watermark; // kept while watermarkOn is off
    bool applyTemplate = false;
    After after = After::Finder;
    QString galleryTitle = QStringLiteral("{folder}");
    QString galleryCaption = QStringLiteral("{caption}");
    qint64 galleryLongEdge = 1600;
    bool galleryWatermark = false;
    QString csvHeader = QStringLiteral("File,Caption,Keywords,Rating");
    QString csvLine = QStringLiteral("{filename},{caption},{keywords},{rating}");

    static QString text(Kind kind);
    static QString text(Location location);
    static QString text(Existing existing);
    static QString text(After after);
    // What the export window shows for an after-action: its stored text, but "Show in
    // File Manager" for the stored "Show in Finder", which names no program here.
    static QString label(After after);

    QJsonObject toJson() const;
    QByteArray encoded() const;
    // Every key but "folderPath" required with its type, the enumerations one of their
    // texts; none otherwise.
    static std::optional<ExportJob> fromJsonStrictly(const QJsonObject &object);
    // The forgiving reader of stored jobs and presets: keys the stored object lacks take
    // the default job's values (whole nested objects included), so jobs saved by earlier
    // versions still load. None for bytes that are not an object or a value of the wrong
    // shape.
    static std::optional<ExportJob> decode(const QByteArray &bytes);

    static inline const QString defaultsKey = QStringLiteral("exportJob");
    // The stored job, else one assembled from the older Save As and export keys (only
    // ever read, so that assembly repeats until a job is stored).
    static ExportJob saved();
    static void setSaved(const ExportJob &job);
    static ExportJob fromOldSaveAs();

    // With social sizing, the social size brought up to the saved sizes of that name
    // (or the first saved size); otherwise unchanged.
    ExportJob withCurrentSocialSize() const;

    friend bool operator==(const ExportJob &, const ExportJob &) = default;
};
