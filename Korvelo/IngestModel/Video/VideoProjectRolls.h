#pragma once

#include "Korvelo/IngestModel/Video/VideoRolls.h"

// The video ingest's names for a project ingest, as the core's video project gives them:
// its video material, camera folders, card keys and ".korvelo-video.json" registry.
class VideoProjectRolls : public VideoRolls
{
public:
    QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &root) const override;
    std::shared_ptr<Registry> load(const QString &projectFolder) const override;
    QString root() const override;
    QString cameraFolder(const QString &letter, const QString &model, const QString &serial) const override;
    QString cardKey(const QString &camera, const QList<SourceFile> &clips) const override;
};
