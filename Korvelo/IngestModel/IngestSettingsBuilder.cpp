/*
 * Builds the settings through ProjectSettingsBuild when the input carries a project, otherwise
 * directly from the window's values. The direct path ends in withOptions(), which lays the options
 * over settings that already hold the folders, job and rename template.
 */
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"

#include "Korvelo/IngestModel/ProjectSettingsBuild.h"
#include "KorveloCore/Support/UnicodeText.h"

namespace {

IngestSettingsBuilder::Result outsideProject(const IngestSettingsBuilder::Input &input)
{
    IngestSettingsBuilder::Result result;
    // With no primary folder the result carries no settings at all, rather than settings with an
    // empty path.
    if (input.primary.isEmpty())
        return result;
    const QString job = UnicodeText::trimBlanks(input.job);
    const auto backup = input.backup.isEmpty() ? std::nullopt : std::optional<QString>(input.backup);
    IngestSettings settings(input.primary, backup, job, RenameTemplate(input.renameTemplate), job);
    result.settings = IngestSettingsBuilder::withOptions(std::move(settings), input.options);
    return result;
}

} // namespace

namespace IngestSettingsBuilder {

Result build(const Input &input)
{
    if (!input.project)
        return outsideProject(input);
    return ProjectSettingsBuild(input, *input.project).run();
}

IngestSettings withOptions(IngestSettings settings, const Options &options)
{
    settings.layout = options.layout;
    settings.cardFolders = options.cardFolders;
    // Live Ingest overrides the user's choice: incremental off with liveForcesIncremental on still
    // gives true.
    settings.incremental = options.incremental || options.liveForcesIncremental;
    settings.filter = options.filter;
    settings.incrementalHistory = options.incrementalHistory && !options.projectMode;
    settings.nameIPTC = options.nameIPTC;
    settings.pm = options.pm;
    settings.lockFilter = options.lockFilter;
    settings.minCameraRating = options.minCameraRating;
    if (!options.secondary)
        settings.backup.reset();
    if (!options.rename)
        settings.renameTemplate = RenameTemplate(QStringLiteral("{original}"));
    // Must follow the rename step above, so that the template tested for a sequence number is the
    // one the settings keep.
    settings.seqn = settings.renameTemplate.usesSeqn() ? std::optional<SequenceNumber>(options.seqn) : std::nullopt;
    return settings;
}

} // namespace IngestSettingsBuilder
