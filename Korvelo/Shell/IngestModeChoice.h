#pragma once

#include "Korvelo/Shell/IngestRequest.h"

#include <functional>
#include <optional>

class IngestModel;

// How a road into the ingest window sets the window's mode and project: a running
// ingest is left alone; a window already in sight keeps its mode when asked to, only
// following the main window's project; otherwise classic mode when quick, else the
// request's project, the main window's, or today's, and classic mode when there is none.
// A chosen project becomes the current one.
namespace IngestModeChoice {

// `wasVisible`: the window was in sight before this road. `projectHere`: the project
// holding the main window's sheet, asked only when needed.
void apply(IngestModel &model, const IngestRequest &request, bool wasVisible,
           const std::function<std::optional<Project>()> &projectHere);

} // namespace IngestModeChoice
