/*
 * Hands the video ingest's questions on to the core's VideoProject. Each load gives a separate
 * registry object: letters and rolls asked of it are worked out on that loaded copy, and reserve
 * later merges them into the project folder's current registry.
 */
#include "Korvelo/IngestModel/Video/VideoProjectRolls.h"

#include "KorveloCore/Ingest/Cards/VideoProject.h"

namespace {

// The registry as loaded, with the names this ingest gave out in it.
class ProjectRegistry : public VideoRolls::Registry
{
public:
    explicit ProjectRegistry(VideoProject::Registry loaded) : m_registry(std::move(loaded)) {}

    QString letter(const QString &camera) override { return m_registry.letter(camera); }
    QString roll(const QString &cardKey, const QString &letter) override { return m_registry.roll(cardKey, letter); }
    bool reserve(const QString &projectFolder) const override
    {
        bool takenIn = true;
        // The callback gets the folder's registry as it is now, not as loaded, and has no return
        // value, so the outcome of takeIn comes out through the captured takenIn.
        VideoProject::Registry::reserve(projectFolder, [&](VideoProject::Registry &current) { takenIn = current.takeIn(m_registry); });
        return takenIn;
    }

private:
    VideoProject::Registry m_registry;
};

} // namespace

QSet<QString> VideoProjectRolls::videoFiles(const QList<SourceFile> &files, const QString &root) const
{
    return VideoProject::videoFiles(files, root);
}

std::shared_ptr<VideoRolls::Registry> VideoProjectRolls::load(const QString &projectFolder) const
{
    return std::make_shared<ProjectRegistry>(VideoProject::Registry::load(projectFolder));
}

QString VideoProjectRolls::root() const
{
    return VideoProject::root();
}

QString VideoProjectRolls::cameraFolder(const QString &letter, const QString &model, const QString &serial) const
{
    return VideoProject::cameraFolder(letter, model, serial);
}

QString VideoProjectRolls::cardKey(const QString &camera, const QList<SourceFile> &clips) const
{
    return VideoProject::cardKey(camera, clips);
}
