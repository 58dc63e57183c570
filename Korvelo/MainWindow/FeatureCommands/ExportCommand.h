#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Export/Exporters.h"
#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ExportDialogModel;

// File > Export's run: the job the export window hands back carried out on the shown
// sheet's photos, by its kind: photo files (after the social crop sheet for a social
// size), a web gallery, or a spreadsheet, XML or map file. Everything that reads the
// sheet, the settings and the template variables is worked out on the main thread before
// any work starts; photo files and galleries are made one at a time on the global thread
// pool, their progress in the navigator's task row, and the end reported by a banner or
// an alert while the controller lives. The command keeps nothing between runs
// (ExportCommand.cpp, _Photos.cpp, _Lists.cpp).
//
// Thread: main thread only.
class ExportCommand
{
public:
    explicit ExportCommand(const CommandNeighbours &neighbours);

    // File > Export ("Export…") and Save Photos As: the export window over the photos a
    // command acts on, else (for Export) the sheet's visible photos, one per group, read
    // once their queued writes are on disk. Without photos it beeps and says so. Its
    // Export runs the job through runExport. Returns the window's model (ExportCommand_Window.cpp).
    std::shared_ptr<ExportDialogModel> showExport(bool wholeSheetIfNoneSelected);

    // Remembers `job` as the last one started, then runs it for the photos at `ids` of the
    // shown sheet, `contexts` holding one template context per photo in the same order.
    // `picked` is the folder the export window asked for (photos sent where the user says
    // each time). Nothing happens without a sheet. Returns once a question is up or the
    // background work has started.
    void runExport(const ExportJob &job, const QList<int> &ids, const QList<Variables::Context> &contexts,
                   const std::optional<QString> &picked);

    // What a photo run hands its background half: one item per photo with its folder,
    // name, watermark text and IPTC values; the settings with the job's watermark (or
    // none); whether a taken name skips the photo.
    struct PhotoRun
    {
        QList<PhotoExport::Item> items;
        ExportSettings settings;
        bool skipTaken = false;
    };
    // The main-thread half of a photo run. Numbers for "{seqn}" in the rename template
    // are taken from the stored counter here, before anything is written, so a run that
    // fails never hands them out twice. Templates typed with "/" are split into folders
    // before they are filled, and every filled piece is cleaned to one name, so metadata
    // can't steer a file outside its folder.
    static PhotoRun planPhotos(const ExportJob &job, const QList<Photo> &photos,
                               const QList<Variables::Context> &contexts, const std::optional<QString> &picked,
                               const QList<FramePlacement> &placements);

    // The list file kinds' extension: ".xml", ".kmz", or for a spreadsheet ".txt" when
    // its line template holds a tab (typed or "{tab}"), else ".csv".
    static QString listExtension(const ExportJob &job);

private:
    void runPhotoExport(const ExportJob &job, const QList<Photo> &photos, const QList<Variables::Context> &contexts,
                        const std::optional<QString> &picked, const QList<FramePlacement> &placements);
    void runGallery(const ExportJob &job, const QList<Exporters::Item> &items);
    void runList(const ExportJob &job, const QList<Exporters::Item> &items, const QString &defaultName);
    // Writes the chosen list file and reports it.
    void writeList(const ExportJob &job, const QList<Exporters::Item> &items, const QString &defaultName,
                   const QString &target);

    CommandNeighbours m_neighbours;
};
