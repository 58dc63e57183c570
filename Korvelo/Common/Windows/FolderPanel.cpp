#include "Korvelo/Common/Windows/FolderPanel.h"

#include "Korvelo/Common/Windows/FolderDialog.h"

#include <QDir>
#include <QFileDialog>

#include <memory>

namespace FolderPanel {

std::optional<QString> choose(QWidget *window, const QString &message)
{
    const std::unique_ptr<QFileDialog> dialog(FolderDialog::make(window, message, QStringLiteral("Choose")));
    dialog->setDirectory(QDir::homePath());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first();
}

} // namespace FolderPanel
