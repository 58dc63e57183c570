#include "Korvelo/FolderOrganiser/Organiser.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QPointer>
#include <QTimer>

namespace FO {

namespace {

const QString lastTime = QStringLiteral("Last time");

struct ModeText
{
    Organiser::Mode mode;
    const char *raw;
};

const ModeText modeTexts[] = {
    {Organiser::Mode::start, "start"},
    {Organiser::Mode::guide, "Guide Me"},
    {Organiser::Mode::edit, "Edit Myself"},
    {Organiser::Mode::build, "Build My Own"},
};

} // namespace

Organiser::Organiser(Defaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_mainPlace(placeText(QStringLiteral("/")) + QStringLiteral(" \u203A Events"))
{
    if (const std::optional<Setup> remembered = Presets::startHere(settings)) {
        m_setup = *remembered;
        m_startFrom = lastTime;
    }
}

QString Organiser::rawValue(Mode mode)
{
    for (const ModeText &text : modeTexts) {
        if (text.mode == mode)
            return QString::fromLatin1(text.raw);
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<Organiser::Mode> Organiser::modeFromRaw(const QString &raw)
{
    for (const ModeText &text : modeTexts) {
        if (raw == QLatin1String(text.raw))
            return text.mode;
    }
    return std::nullopt;
}

QSet<QString> Organiser::paths(const QList<Node> &nodes, const QString &prefix)
{
    QSet<QString> found;
    for (const Node &node : nodes) {
        const QString path = prefix + QLatin1Char('/') + node.name;
        found.insert(path);
        found.unite(paths(node.kids, path));
    }
    return found;
}

void Organiser::start(const QString &from)
{
    setStartFrom(from);
    setSetup(Presets::startFrom(from, m_settings));
    setQuestion(0);
    setSelected(std::nullopt);
}

void Organiser::treeChanged()
{
    const QSet<QString> current = paths(Tree::build(m_setup), QString());
    const QSet<QString> fresh = m_lastPaths.isEmpty() ? QSet<QString>() : current - m_lastPaths;
    m_lastPaths = current;
    if (fresh.isEmpty())
        return;
    assign(m_flash, fresh, &Organiser::flashChanged);
    // The model may be gone by then, with its sheet.
    QTimer::singleShot(flashTime, [self = QPointer(this), fresh] {
        if (self)
            self->unflash(fresh);
    });
}

void Organiser::unflash(const QSet<QString> &paths)
{
    assign(m_flash, m_flash - paths, &Organiser::flashChanged);
}

void Organiser::setMode(Mode mode)
{
    assign(m_mode, mode, &Organiser::modeChanged);
}

void Organiser::setBuildStep(int step)
{
    assign(m_buildStep, step, &Organiser::buildStepChanged);
}

void Organiser::setBuildFrom(const QString &from)
{
    assign(m_buildFrom, from, &Organiser::buildFromChanged);
}

void Organiser::setFromGuide(const std::optional<Setup> &setup)
{
    assign(m_fromGuide, setup, &Organiser::fromGuideChanged);
}

void Organiser::setSample(const Sample &sample)
{
    assign(m_sample, sample, &Organiser::sampleChanged);
}

void Organiser::setSetup(const Setup &setup)
{
    assign(m_setup, setup, &Organiser::setupChanged);
}

void Organiser::setQuestion(int question)
{
    assign(m_question, question, &Organiser::questionChanged);
}

void Organiser::setShowBackup(bool show)
{
    assign(m_showBackup, show, &Organiser::showBackupChanged);
}

void Organiser::setSelected(const std::optional<QString> &key)
{
    assign(m_selected, key, &Organiser::selectedChanged);
}

void Organiser::setRenaming(const std::optional<QString> &key)
{
    assign(m_renaming, key, &Organiser::renamingChanged);
}

void Organiser::setStartFrom(const QString &name)
{
    assign(m_startFrom, name, &Organiser::startFromChanged);
}

void Organiser::setMessage(const QString &message)
{
    assign(m_message, message, &Organiser::messageChanged);
}

void Organiser::setRememberIt(bool remember)
{
    assign(m_rememberIt, remember, &Organiser::rememberItChanged);
}

void Organiser::setCurrentKey(const QString &key)
{
    assign(m_currentKey, key, &Organiser::currentKeyChanged);
}

void Organiser::setMainPlace(const QString &place)
{
    assign(m_mainPlace, place, &Organiser::mainPlaceChanged);
}

void Organiser::setBackupPlace(const QString &place)
{
    assign(m_backupPlace, place, &Organiser::backupPlaceChanged);
}

} // namespace FO
