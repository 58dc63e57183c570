#pragma once

#include <memory>

class SelectsHost;
class SelectsModel;

// Copy to Selects: the sheet's picks go into the project's Selects folders as verified
// copies with their backups queued, and on to Lightroom as one batch job per Selects
// folder. The command opens the Selects sheet over the main window; its copy button runs
// the copy on a worker thread, and the main thread hands the batches over and reports.
//
// Thread: main thread only.
class SelectsCommand
{
public:
    explicit SelectsCommand(SelectsHost &host);

    void copyToSelects();
    void runSelects(const std::shared_ptr<SelectsModel> &model);

private:
    // Live-request photos the copy takes along are tagged on the sheet, so they read as
    // picks there too.
    void tagLivePhotos(const SelectsModel &model);

    SelectsHost &m_host;
};
