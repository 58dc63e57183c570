#include "Korvelo/Common/FolderPanel.h"

#include <QDir>
#include <QFileDialog>

namespace FolderPanel {

std::optional<QString> choose(QWidget *window, const QString &message)
{
    // Qt's own dialog: it takes a title and an accept label on every desktop.
    QFileDialog dialog(window, message, QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace FolderPanel
