#pragma once

#include "Platform/Desktop/DesktopSearch.h"

typedef struct _GCancellable GCancellable;

// TrackerSearch's questions to Tracker 3 over the session bus, inside the desktop-services
// module (LazyModule): Tracker's SPARQL library no launch needs.
namespace TrackerQuery {

// Runs `sparql` against `service` with the words bound as its parameters ~w0, ~w1, ... and
// reads at most DesktopSearch::limit answers: the first column a file URL, the second
// whether it is a folder. Blocks until the index answers; `cancellable` stops it.
DesktopSearch::Answer ask(const QString &service, const QString &sparql, const QStringList &words,
                          GCancellable *cancellable);

} // namespace TrackerQuery
