#pragma once

#include "Korvelo/Common/Controls/VariablesMenu.h"

// The variables an ingest's names take, as a "Variables" menu: the ingest's own rename
// tokens first ("Ingest"), then the groups of the ingest catalogue, each variable in
// braces. Choosing one hands its text to the caller.
//
// Thread: main thread only.
class IngestVariablesMenu : public VariablesMenu
{
    Q_OBJECT

public:
    explicit IngestVariablesMenu(Insert insert, QWidget *parent = nullptr);

    // "Ingest" with the rename tokens, then the ingest catalogue braced.
    static QList<Group> ingestGroups();
};
