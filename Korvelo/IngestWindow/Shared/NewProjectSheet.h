#pragma once

class IngestModel;
class QWidget;

// The New Project sheet as both ingest layouts open it: a project made there becomes the
// model's project, ingested into in project mode, and the model follows it and replans.
namespace NewProjectSheet {

void open(QWidget *parent, IngestModel &model);

} // namespace NewProjectSheet
