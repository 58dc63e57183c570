#pragma once

#include "KorveloCore/Variables.h"

#include <QList>
#include <QObject>

#include <memory>

class Library;

// The main window's controller: it owns the shown sheet and carries out the sheet's
// commands. Its members are grouped by topic, each group in its own
// MainController_<Topic>.cpp.
//
// Threads: main thread only.
class MainController : public QObject
{
    Q_OBJECT

public:
    explicit MainController(QObject *parent = nullptr);
    ~MainController() override;

    // The shown tab's Library, or none while no sheet is shown.
    const std::shared_ptr<Library> &library() const { return m_library; }
    void setLibrary(std::shared_ptr<Library> library);

    // ---- Variable contexts (MainController_Contexts.cpp) ----
    // The contexts that template variables of renames, copies, exports, sharing and mail
    // are expanded against, one per position of the shown sheet, in order: the photo's
    // facts (read now when the background read has not brought them yet), its cull
    // values, its IPTC values once every queued write has reached its files, and its
    // place in the batch (index from 1, total). Blocks on the sheet's write queue; a
    // sheet must be shown unless `positions` is empty.
    QList<Variables::Context> contexts(const QList<int> &positions) const;

private:
    std::shared_ptr<Library> m_library;
};
