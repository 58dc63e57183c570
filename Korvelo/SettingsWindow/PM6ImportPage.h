#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The From Photo Mechanic page: what the import takes, its button and what it took.
//
// Main thread only.
class PM6ImportPage : public QWidget
{
    Q_OBJECT

public:
    // `imported` runs after every import, so pages editing imported settings as state of
    // their own (colour-class names, label lines) take the new values.
    explicit PM6ImportPage(std::function<void()> imported, QWidget *parent = nullptr);

    // Imports, overwriting what the import covers, and shows what it took.
    void runImport();
    QString result() const;

private:
    std::function<void()> m_imported;
    QLabel *m_result;
};
