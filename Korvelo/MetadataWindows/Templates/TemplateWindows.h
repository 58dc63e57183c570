#pragma once

#include "Korvelo/MetadataWindows/Templates/TemplateModel.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class HostedWindow;

// The metadata template windows, each made once and shown again at the next request with
// the same model: the global template's ("KVTemplate"), the ingest's own and one per
// project (both framed under "KVIngestTemplate"). Closing a window only hides it.
//
// Thread: main thread only.
class TemplateWindows : public QObject
{
    Q_OBJECT

public:
    explicit TemplateWindows(QObject *parent = nullptr);
    ~TemplateWindows() override;

    // Given to the models when they are made: the global window's apply action, and every
    // window's values of the selected photo.
    std::function<void()> onApply;
    std::function<std::optional<TemplateModel::Values>()> selectedPhotoValues;

    HostedWindow *showGlobal();
    // The ingest's own template; with `local` false the global one.
    HostedWindow *showIngest(bool local);
    // The template of the project in `folder`, titled with the project's `name`.
    HostedWindow *showProject(const QString &folder, const QString &name);

    // The windows made so far; null before their first showing.
    HostedWindow *globalWindow() const;
    HostedWindow *ingestWindow() const;
    HostedWindow *projectWindow(const QString &folder) const;

private:
    struct Window;
    HostedWindow *show(std::unique_ptr<Window> &slot, const QString &title, const QString &autosave, bool local,
                       const std::optional<QString> &projectKey);

    std::unique_ptr<Window> m_global;
    std::unique_ptr<Window> m_ingest;
    // By project key; a window's model outlives it (members go in reverse order).
    std::map<QString, std::unique_ptr<Window>> m_projects;
};
