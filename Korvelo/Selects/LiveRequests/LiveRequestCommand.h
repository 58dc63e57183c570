#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class LiveRequestModel;
class QWidget;
class SelectsHost;

// "Send to Live-Requests…": the chosen photos of an event project's sheet go ahead of the
// rest. The sheet asks how; Send copies them into Selects on a worker thread and, back on
// the main thread, records the request, hands it to Lightroom and marks the photos sent.
//
// Thread: main thread only.
class LiveRequestCommand
{
public:
    explicit LiveRequestCommand(SelectsHost &host);

    // The photo shown while keys address the preview window, else the shown photo of each
    // selected cell, in grid order.
    QList<int> requestPhotos() const;
    void send();

    // The clock a send reads for its request's time and for whether Lightroom is open;
    // tests set their own, an empty one is the system's.
    static void setClock(std::function<QDateTime()> clock);

private:
    QWidget *sheetParent() const;
    void run(const std::shared_ptr<LiveRequestModel> &model, const QList<Photo> &photos, const Project &project);
    // Back where culling stopped before the photographer jumped away to find the photos;
    // the file name of the photo there.
    std::optional<QString> returnFromJump();

    SelectsHost &m_host;
};
