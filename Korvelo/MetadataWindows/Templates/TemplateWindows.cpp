/*
 * Makes the template windows on demand and keeps each in a slot: one for the global template, one
 * for the ingest's and one per project key. Requests end in show(), which fills an empty slot with
 * a model and a window around its view, then shows the window. The callbacks are copied into a
 * model when it is made, so they have to be set before the first showing.
 */
#include "Korvelo/MetadataWindows/Templates/TemplateWindows.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MetadataWindows/Templates/TemplateView.h"

#include <QPointer>

namespace {

const QSize windowSize(1080, 760);
const QString globalFrame = QStringLiteral("KVTemplate");
const QString localFrame = QStringLiteral("KVIngestTemplate");

} // namespace

// The view inside the window refers to the model, so the window has to be destroyed first; the
// order of these two members sees to that.
struct TemplateWindows::Window
{
    std::unique_ptr<TemplateModel> model;
    std::unique_ptr<HostedWindow> window;
};

TemplateWindows::TemplateWindows(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where Window is a complete type, as its unique_ptrs need to delete it.
TemplateWindows::~TemplateWindows() = default;

HostedWindow *TemplateWindows::showGlobal()
{
    return show(m_global, QStringLiteral("Metadata (IPTC) Template"), globalFrame, false, std::nullopt);
}

HostedWindow *TemplateWindows::showIngest(bool local)
{
    if (!local)
        return showGlobal();
    return show(m_ingest, QStringLiteral("Ingest Template (Local)"), localFrame, true, std::nullopt);
}

HostedWindow *TemplateWindows::showProject(const QString &folder, const QString &name)
{
    const QString key = MetadataTemplate::projectKey(folder);
    auto &slot = m_projects[key];
    return show(slot, QStringLiteral("Project Template · ") + name, localFrame, true, key);
}

HostedWindow *TemplateWindows::globalWindow() const
{
    return m_global ? m_global->window.get() : nullptr;
}

HostedWindow *TemplateWindows::ingestWindow() const
{
    return m_ingest ? m_ingest->window.get() : nullptr;
}

HostedWindow *TemplateWindows::projectWindow(const QString &folder) const
{
    // Looks up without making an entry. showProject() fills the slot it makes, so a found one
    // holds a window.
    const auto found = m_projects.find(MetadataTemplate::projectKey(folder));
    return found != m_projects.end() ? found->second->window.get() : nullptr;
}

HostedWindow *TemplateWindows::show(std::unique_ptr<Window> &slot, const QString &title, const QString &autosave,
                                    bool local, const std::optional<QString> &projectKey)
{
    if (!slot) {
        slot = std::make_unique<Window>();
        slot->model = std::make_unique<TemplateModel>(local);
        if (projectKey)
            slot->model->setProjectKey(*projectKey);
        if (!local)
            slot->model->onApply = onApply;
        slot->model->selectedPhotoValues = selectedPhotoValues;
        // The view's close action needs the window, which is made around the view.
        auto window = std::make_shared<QPointer<HostedWindow>>();
        // The lambda shares the pointer that is filled below, and the QPointer turns null when the
        // window is destroyed, so a late call does nothing.
        auto *view = new TemplateView(*slot->model, [window] {
            if (*window)
                (*window)->close();
        });
        slot->window = std::make_unique<HostedWindow>(title, windowSize, autosave, view);
        *window = slot->window.get();
    }
    slot->window->showWindow();
    return slot->window.get();
}
