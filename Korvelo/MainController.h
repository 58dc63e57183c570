#pragma once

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

private:
    std::shared_ptr<Library> m_library;
};
