#include "Korvelo/Common/Windows/FolderDialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTreeView>

namespace {

// The detailed list's columns each as wide as their heading and entries need, the names
// taking what is left; the dialog widened by what the headings lack, so none is cut.
void fitColumns(QFileDialog &dialog)
{
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    int needed = header->sectionSizeHint(0);
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        if (!header->isSectionHidden(column))
            needed += header->sectionSizeHint(column);
    }
    // The list's room as its layout has just set it, before the dialog is shown, less the
    // scroll bar a long folder takes.
    dialog.layout()->activate();
    const int lacking = needed - (list->contentsRect().width() - list->verticalScrollBar()->sizeHint().width());
    if (lacking > 0)
        dialog.resize(dialog.width() + lacking, dialog.height());
}

} // namespace

namespace FolderDialog {

QFileDialog *make(QWidget *window, const QString &title, const QString &accept)
{
    auto *dialog = new QFileDialog(window, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, accept);
    dialog->setWindowModality(Qt::WindowModal);
    fitColumns(*dialog);
    return dialog;
}

} // namespace FolderDialog
