/*
 * Output, verdict and end of a self-test run. Findings are counted as they are printed, and
 * finish() turns that count into the status handed to `quit`. The settings snapshot taken by
 * keepSettings() is written back in finish() and again in the destructor; keepAs() edits this
 * snapshot, not the live store, so its values take effect only with a restore.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Platform/Settings/Defaults.h"

#include <QDir>

#include <cstdio>

Autotest::Autotest(MainController &main, QString folder, bool stacked)
    : main(main)
    , folder(std::move(folder))
    , stacked(stacked)
{
}

Autotest::~Autotest()
{
    // The program writes its windows' frames as it closes them, after the run ended: the
    // kept settings go back once more, last.
    if (m_keptSettings) {
        Defaults::standard().restore(*m_keptSettings);
        Defaults::standard().sync();
    }
}

void Autotest::print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Autotest::printedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

void Autotest::finding(const QString &line)
{
    ++m_findings;
    print(line);
}

void Autotest::finish()
{
    // Only the first call restores and quits; a finding made after it is still printed and
    // counted, but no longer changes the status already handed over.
    if (std::exchange(m_finished, true))
        return;
    if (m_keptSettings) {
        Defaults::standard().restore(*m_keptSettings);
        Defaults::standard().sync();
    }
    if (quit)
        quit(hasFindings() ? 1 : 0);
}

void Autotest::keepSettings()
{
    m_keptSettings = Defaults::standard().snapshot();
}

void Autotest::keepAs(const QString &key, const QVariant &value)
{
    // Without a snapshot there is nothing to edit, so a call before keepSettings() is dropped.
    if (!m_keptSettings)
        return;
    if (value.isValid())
        m_keptSettings->insert(key, value);
    else
        m_keptSettings->remove(key);
}

double Autotest::millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Autotest::makeProject(Project &project)
{
    QDir().mkpath(project.folder);
    if (project.backupPath)
        QDir().mkpath(*project.backupPath);
    // Chosen as the new project sheet chooses them: a run copies into chosen folders only.
    if (const std::optional<QString> refusal = project.chooseDestinations())
        print(QStringLiteral("project's folders not chosen: ") + *refusal);
    try {
        // Tried even when the destinations were refused; only a failed save counts against the
        // verdict.
        project.save();
    } catch (const Project::Failure &failure) {
        finding(QStringLiteral("project not saved: ") + QString::fromUtf8(failure.what()));
    }
}
