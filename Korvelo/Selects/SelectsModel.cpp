/*
 * Keeps the choices of the Selects sheet and works out which photos they pick, what copying them
 * would do and which picks look alike. A change of choice updates the rule or option, restarts the
 * affected background work and emits changed(), after which the view reads the state again.
 * Planning and the similarity check each have a run counter: workers take values and post their
 * result to the main thread, where one from an older run is dropped. The rule, the preset and the
 * Lightroom switch are kept in the defaults between sheets.
 */
#include "Korvelo/Selects/SelectsModel.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace {

int atLeastOne(std::optional<qint64> stored)
{
    // A missing, zero or negative value becomes 1, and 4 stays 4.
    return int(std::max<qint64>(1, stored.value_or(0)));
}

// The picks in the order they were taken; a pick without a capture time counts as taken
// before all others, and equal times keep the picks' order.
QList<int> byCaptureTime(QList<int> picks, const QList<std::optional<QDateTime>> &dates)
{
    const auto time = [&](int index) {
        const std::optional<QDateTime> date = dates.value(index);
        return date && date->isValid() ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(picks.begin(), picks.end(), [&](int a, int b) { return time(a) < time(b); });
    return picks;
}

} // namespace

SelectsModel::SelectsModel(QList<Photo> photos, QSet<int> selected, std::optional<Project> project,
                           const QSet<QString> &sent, QObject *parent)
    : QObject(parent)
    , photos(std::move(photos))
    , selected(std::move(selected))
    , project(std::move(project))
    , liveSent([&] {
        // Reads this->photos because the parameter of the same name has been moved from, so photos
        // must be initialised before liveSent. Paths are standardised to match the form held in
        // sent.
        QSet<int> live;
        for (int index = 0; index < this->photos.size(); ++index)
            if (sent.contains(Project::standardised(this->photos.at(index).url())))
                live.insert(index);
        return live;
    }())
{
    const Defaults &settings = Defaults::standard();
    // A rule that is missing or can't be read from its stored text falls back to tagged photos.
    m_rule.which = SelectsRule::fromText(settings.stringValue(whichKey).value_or(QString())).value_or(Which::tagged);
    m_rule.minStars = atLeastOne(settings.integerValue(starsKey));
    m_rule.colorClass = atLeastOne(settings.integerValue(classKey));
    m_toLightroom = settings.boolValue(lightroomKey).value_or(true);
    m_preset = settings.stringValue(presetKey).value_or(QString());
    m_lr = LightroomLink::settings();

    // A sheet where nothing is tagged but photos are selected is copied by its selection.
    const bool anyTagged = std::any_of(this->photos.cbegin(), this->photos.cend(),
                                       [](const Photo &photo) { return photo.isTagged(); });
    // remember() stores this switch as well, so the next sheet starts from the selection too,
    // unless the rule is changed before then.
    if (m_rule.which == Which::tagged && !anyTagged && !this->selected.isEmpty()) {
        m_rule.which = Which::selected;
        remember();
    }
    defaultCatalog();
    // An empty preset list says nothing about whether the preset still exists, so the stored one
    // is dropped just when the plug-in names others and not this one.
    if (!m_preset.isEmpty() && !m_lr.developPresets.isEmpty() && !m_lr.developPresets.contains(m_preset))
        setPreset(QString());
    // Comes after the rule is settled, because the picks are taken from it at the moment of the
    // call.
    planBehind();
}

void SelectsModel::planBehind()
{
    // Clearing the old plan first means overview() can't return one made for earlier picks.
    m_overview.reset();
    const int run = ++m_planRun;
    // The picks are gathered here, on the calling thread, and the worker gets copies. The guarded
    // pointer is only tested back on the main thread. If run 4 finishes after a change has started
    // run 5, its plan is dropped; so is one that arrives after overview() has made its own.
    QThreadPool::globalInstance()->start([self = QPointer<SelectsModel>(this), run, picks = picked(), project = project] {
        SelectsOverview overview = SelectsOverview::make(picks, project);
        MainThread::post([self, run, overview = std::move(overview)]() mutable {
            if (!self || run != self->m_planRun || self->m_overview)
                return;
            self->m_overview = std::move(overview);
            emit self->changed();
        });
    });
}

void SelectsModel::defaultCatalog()
{
    if (!project)
        return;
    // The project's own catalogue goes first, provided the file still exists; a moved or deleted
    // one falls through to the plug-in's report. If neither fits, the catalogue stays unset.
    if (project->lightroomCatalog && QFileInfo::exists(*project->lightroomCatalog)) {
        m_catalog = *project->lightroomCatalog;
        return;
    }
    // The plug-in names the catalogue the project's folder is linked to, however old its
    // report is: the link doesn't change while Lightroom is closed.
    if (m_lr.catalog && m_lr.linked.contains(Project::standardised(project->root())))
        m_catalog = *m_lr.catalog;
}

void SelectsModel::setWhich(Which which)
{
    m_rule.which = which;
    picksChanged();
}

void SelectsModel::setMinStars(int stars)
{
    m_rule.minStars = stars;
    picksChanged();
}

void SelectsModel::setColorClass(int colorClass)
{
    m_rule.colorClass = colorClass;
    picksChanged();
}

void SelectsModel::picksChanged()
{
    // The plan is restarted before changed() goes out, so a view reading overview() in response
    // gets the new picks. remember() also repeats the last similarity check, as that depends on
    // the picks too.
    planBehind();
    remember();
    emit changed();
}

void SelectsModel::setIncludeLive(bool on)
{
    // Needs a new plan but no new similarity check, since checkSimilar() leaves the live photos
    // out. The choice isn't stored either.
    m_includeLive = on;
    planBehind();
    emit changed();
}

void SelectsModel::setToLightroom(bool on)
{
    m_toLightroom = on;
    Defaults::standard().setValue(lightroomKey, on);
    emit changed();
}

void SelectsModel::setCatalog(std::optional<QString> catalog)
{
    // Held in the model alone; the project remembers it once a copy to Lightroom has gone through
    // without failures.
    m_catalog = std::move(catalog);
    emit changed();
}

void SelectsModel::setPreset(const QString &preset)
{
    m_preset = preset;
    Defaults::standard().setValue(presetKey, preset);
    emit changed();
}

void SelectsModel::setLr(LightroomLink::Settings lr)
{
    m_lr = std::move(lr);
    emit changed();
}

void SelectsModel::chooseCatalog()
{
    if (!askForCatalog)
        return;
    // A cancelled dialog returns no value and leaves the catalogue as it was.
    if (std::optional<QString> chosen = askForCatalog(m_catalog))
        setCatalog(std::move(chosen));
}

void SelectsModel::remember()
{
    Defaults &settings = Defaults::standard();
    settings.setValue(whichKey, SelectsRule::text(m_rule.which));
    settings.setValue(starsKey, qint64(m_rule.minStars));
    settings.setValue(classKey, qint64(m_rule.colorClass));
    if (m_lastCheck)
        checkSimilar(*m_lastCheck);
}

QList<int> SelectsModel::pickedIndices(std::optional<bool> includingLive) const
{
    const QList<int> picks = m_rule.picks(photos, selected);
    // An explicit argument overrides the sheet's choice; with none, m_includeLive decides.
    return includingLive.value_or(m_includeLive) ? SelectsRule::withLive(picks, liveSent) : picks;
}

QList<Photo> SelectsModel::picked() const
{
    QList<Photo> picked;
    for (int index : pickedIndices())
        picked.append(photos.at(index));
    return picked;
}

QList<int> SelectsModel::liveNotPicked() const
{
    return SelectsRule::liveNotPicked(pickedIndices(false), liveSent);
}

const SelectsOverview &SelectsModel::overview() const
{
    // Planned on the calling thread when the background plan isn't in yet. The returned reference
    // holds until planBehind() clears the plan, so copy what has to outlast a change of choice.
    if (!m_overview)
        m_overview = SelectsOverview::make(picked(), project);
    return *m_overview;
}

SelectsOverview::CatalogState SelectsModel::catalogState(const QDateTime &now) const
{
    return SelectsOverview::catalogState(m_catalog, m_lr, now);
}

QString SelectsModel::backupLine() const
{
    return SelectsOverview::backupLine(project);
}

void SelectsModel::checkSimilar(SimilarCheck check)
{
    // Kept so remember() can repeat the check for new picks with the same stacks, dates and cache
    // folder.
    m_lastCheck = check;
    m_similarChecked = false;
    // Taking a new number makes the result of a check still running stale, also when this one is
    // answered from the stacks.
    const int run = ++m_checkRun;
    const QList<int> picks = pickedIndices(false);
    if (check.stacks) {
        const QSet<int> isPick(picks.cbegin(), picks.cend());
        QList<QList<int>> groups;
        // Each stack is cut down to its picks, and two or more must remain to count as similar.
        // With picks 4 and 6, the stack 4, 5, 6 gives the group 4, 6; with 5 alone it gives none.
        for (const QList<int> &stack : std::as_const(*check.stacks)) {
            QList<int> kept;
            for (int index : stack)
                if (isPick.contains(index))
                    kept.append(index);
            if (kept.size() >= 2)
                groups.append(kept);
        }
        publishSimilar(run, std::move(groups));
        return;
    }
    // Tells the view the check is pending. m_similar still holds the earlier groups until the
    // worker reports, so m_similarChecked is what shows whether they are current.
    emit changed();

    const QList<int> ordered = byCaptureTime(picks, check.dates);
    QStringList files;
    for (int index : ordered)
        files.append(photos.at(index).url());
    QThreadPool::globalInstance()->start([self = QPointer<SelectsModel>(this), services = m_services, run, ordered,
                                          files, cacheFolder = check.cacheFolder] {
        const std::shared_ptr<Fingerprints::FolderCache> cache = services.fingerprintCache(cacheFolder);
        QList<std::optional<Fingerprints::Entry>> entries;
        for (const QString &file : files) {
            // Prints computed here stay out of the cache: the sheet's own stacking fills it.
            std::optional<Fingerprints::Entry> entry = cache->entry(file);
            entries.append(entry ? std::move(entry) : cache->compute(file));
        }
        QList<QList<int>> groups;
        // The stacks hold positions in the time-ordered list, not photo indices, and are mapped
        // back: with ordered 7, 3, 9, the positions 0, 2 become the photos 7, 9.
        for (const QList<int> &positions : services.stacks(entries)) {
            if (positions.size() < 2)
                continue;
            QList<int> group;
            for (int position : positions)
                group.append(ordered.at(position));
            groups.append(group);
        }
        MainThread::post([self, run, groups = std::move(groups)]() mutable {
            if (self)
                self->publishSimilar(run, std::move(groups));
        });
    });
}

void SelectsModel::publishSimilar(int run, QList<QList<int>> groups)
{
    // A check started later has raised m_checkRun, and its result must not be replaced by this
    // older one.
    if (run != m_checkRun)
        return;
    m_similar = std::move(groups);
    m_similarChecked = true;
    emit changed();
}
