#pragma once

#include "Korvelo/ContactSheet/Library/Fingerprints.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a contact sheet's Library needs of subsystems that are built after it, each behind
// one function so the sheet can be built and tested now: the owner installs the real
// service with setCurrent() at launch; tests install fakes. Until then each member is the
// stand-in described beside it.
//
// A Library copies the set when it is made and keeps its copy, so a later setCurrent()
// reaches new sheets only and background readers never race a change. current() and
// setCurrent() may be called from any thread.
struct LibraryServices
{
    struct Position
    {
        double latitude = 0;
        double longitude = 0;
    };

    // The projects: the standardised folder of the project that holds a path (walking up
    // to the nearest project file or link), or none. Default: Project::containing, whose
    // folder is the location the path lies in when a link led there.
    std::function<std::optional<QString>(const QString &path)> projectFolder;

    // The capture-time tools: the capture date (exif:DateTimeOriginal) and the GPS
    // position an XMP text holds, or none. Stand-in: none.
    std::function<std::optional<QDateTime>(const QString &xmp)> captureDate;
    std::function<std::optional<Position>(const QString &xmp)> gps;

    // The picture traffic gate: returns once the image pipeline loads no picture, so
    // background readers on slow media let thumbnails go first. Any thread, never the
    // main one. Default: PictureTraffic::waitForQuiet.
    std::function<void()> waitForQuietPictures;

    // The metadata engine's photo files: whether a file keeps its metadata inside
    // (JPEG, TIFF, HEIC, PSD...) and the XMP packet inside it. Default: IPTC's.
    std::function<bool(const QString &photo)> embedsMetadata;
    std::function<std::optional<QString>(const QString &photo)> embeddedXMP;
    // The packet that a file keeping its metadata in a sidecar carries itself, shown until
    // it has a sidecar. Default: XMP::ownPacket.
    std::function<std::optional<QString>(const QString &photo)> ownPacket;

    // The photo-analysis engine (see Fingerprints). Stand-ins: empty caches, no stacks,
    // no running preparations.
    std::function<std::shared_ptr<Fingerprints::FolderCache>(const QString &folder)> fingerprintCache;
    Fingerprints::Grouping stacks;
    std::function<std::shared_ptr<Fingerprints::Preparation>(const QString &folder)> runningPreparation;

    // Every member set to its stand-in.
    static LibraryServices standIns();

    // Sets captureDate and gps to the capture-time tools' (Tools) readings of a packet.
    void useCaptureTools();

    static LibraryServices current();
    // Members left empty take their stand-ins.
    static void setCurrent(LibraryServices services);
};
