#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QStringList>

#include <optional>

// One road into the ingest window: what to add and which mode to choose.
struct IngestRequest
{
    // Folders or files to add as sources, in this order; empty for a plain open.
    QStringList extraSources;
    // The project to ingest into; none: one is looked for.
    std::optional<Project> project;
    // Classic mode, without a project.
    bool quick = false;
    // A window already showing keeps its mode and project as far as possible.
    bool keepMode = false;
};
