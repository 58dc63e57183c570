#include "Korvelo/IngestWindow/Shared/FooterText.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

using Line = FooterText::Line;
using Style = Line::Style;

void addCopying(QList<Line> &lines, const FooterText::Facts &facts)
{
    lines.append({facts.timeLeft.value_or(QStringLiteral("Copying…")), Style::medium});
    const QString checking = facts.prepareStacks ? QStringLiteral("Stacks: waiting for the first photos")
                                                 : QStringLiteral("Every file is checked against the card before it counts.");
    lines.append({facts.preparing.value_or(checking), Style::secondary});
}

// A run without a backup destination has made one copy only: claiming a backup would let
// the photographer format the card that holds the only other one.
void addResult(QList<Line> &lines, const FooterText::Facts &facts)
{
    if (facts.incomplete)
        return;
    if (facts.backingUp) {
        lines.append({QStringLiteral("Copied to this computer and checked. You can start culling; the backup carries on by itself."),
                      Style::green});
        lines.append({facts.backupStatus.value_or(QStringLiteral("Backing up…")), Style::secondary});
        return;
    }
    // What stays on a card is named in the lines below; this one must not claim it all.
    if (!facts.leftOnCards.isEmpty() || !facts.hiddenFiles.isEmpty() || !facts.clipsLeft.isEmpty()) {
        lines.append({(facts.backedUp ? QStringLiteral("Copied, backed up and verified")
                                      : QStringLiteral("Copied and verified"))
                          + QStringLiteral(", but not everything: files stay on the card, so don't format it yet."),
                      Style::orange});
        return;
    }
    lines.append({facts.backedUp ? QStringLiteral("All copied, backed up and verified.") : QStringLiteral("All copied and verified."),
                  Style::green});
}

QString destination(const Project &project)
{
    const QString folder = QFileInfo(project.folder).fileName();
    if (project.folderPlan) {
        if (project.folderPlan->parent)
            return folder + QStringLiteral(" › ") + FolderPlan::safe(*project.folderPlan->parent);
        return folder;
    }
    if (project.rawsAndFinals.value_or(false))
        return folder + QStringLiteral(" › RAWS");
    return folder;
}

// The log names every one; a line of the window stays readable.
QString firstFewOf(const QStringList &names)
{
    constexpr qsizetype named = 5;
    QString text = names.mid(0, named).join(QStringLiteral(", "));
    if (names.size() > named)
        text += QStringLiteral(" and ") + GroupedNumber::text(names.size() - named) + QStringLiteral(" more");
    return text;
}

} // namespace

QString FooterText::leftOnCardText(const IngestRunner::LeftOnCard &left)
{
    return left.count.text() + left.count.verb() + QStringLiteral(" left on ") + left.card
        + QStringLiteral(" (") + left.why + QStringLiteral("). Don't format it until they're safe elsewhere.");
}

QString FooterText::hiddenFilesText(const CardFiles &hidden)
{
    QStringList groups;
    for (const CardScanner::PassedOver &group : CardScanner::passedOver(hidden.names))
        groups.append(firstFewOf(group.names) + QStringLiteral(" (") + group.reason + u')');
    const qsizetype count = hidden.names.size();
    return GroupedNumber::text(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
        + QStringLiteral(" left on ") + hidden.card + QStringLiteral(": ") + groups.join(QStringLiteral("; ")) + u'.';
}

QString FooterText::clipsLeftText(const CardFiles &clips)
{
    const qsizetype count = clips.names.size();
    return GroupedNumber::text(count) + (count == 1 ? QStringLiteral(" clip") : QStringLiteral(" clips"))
        + QStringLiteral(" left on ") + clips.card + QStringLiteral(" for Ingest Video: ") + firstFewOf(clips.names) + u'.';
}

QList<Line> FooterText::lines(const Facts &facts)
{
    QList<Line> lines;
    if (facts.state == State::copying) {
        addCopying(lines, facts);
        return lines;
    }
    if (facts.state == State::ready) {
        for (const QString &blocker : facts.blockers)
            lines.append({blocker, Style::orange});
        if (facts.blockers.isEmpty())
            lines.append({facts.summary, Style::medium});
    } else {
        addResult(lines, facts);
        if (facts.starWarning)
            lines.append({*facts.starWarning, Style::orange});
        for (const IngestRunner::LeftOnCard &left : facts.leftOnCards)
            lines.append({leftOnCardText(left), Style::orange});
        for (const CardFiles &hidden : facts.hiddenFiles)
            lines.append({hiddenFilesText(hidden), Style::orange});
        for (const CardFiles &clips : facts.clipsLeft)
            lines.append({clipsLeftText(clips), Style::orange});
    }
    if (facts.preparing)
        lines.append({*facts.preparing, Style::secondary});
    return lines;
}

QString FooterText::summary(int newFiles, qint64 newBytes, double speed, const std::optional<Project> &project)
{
    if (!project)
        return {};
    const qint64 minutes = qint64(std::ceil(double(newBytes) / 1'000'000.0 / speed / 60.0));
    return QStringLiteral("Copying ") + GroupedNumber::text(newFiles) + QStringLiteral(" file")
        + (newFiles == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (") + SizeText::bytes(newBytes) + QStringLiteral(") into ")
        + destination(*project) + (project->backupPath ? QStringLiteral(" and the backup") : QString())
        + QStringLiteral(". About ") + QString::number(std::max<qint64>(minutes, 1)) + QStringLiteral(" minute")
        + (minutes < 2 ? QString() : QStringLiteral("s")) + u'.';
}
