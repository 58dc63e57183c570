/*
 * Moves the form's values onto the screen. showInputs() writes the editable controls, and
 * refresh() works out the texts, hints, visibility and enabled state that follow from the form.
 * Neither changes the form, so code that changes it has to call showInputs() when an input is
 * affected, and then refresh(). Some controls exist only in some kinds of sheet, hence the null
 * checks on them.
 */
#include "Korvelo/ProjectSheet/NewProjectView.h"

#include "Korvelo/Common/Controls/FolderRow.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/ProjectSheet/BriefImportSection.h"
#include "Korvelo/ProjectSheet/DeliveryTree.h"
#include "KorveloCore/Ingest/Cards/VolumeNames.h"
#include "KorveloCore/Support/DateText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString enDash = QStringLiteral("\u2013");

// Runs the change with the widget's signals blocked until it returns, so a handler on the control
// doesn't take the program's write for the user's input. A null widget, one this sheet doesn't
// have, is skipped.
template<typename Widget, typename Change>
void quietly(Widget *widget, Change change)
{
    if (!widget)
        return;
    const QSignalBlocker blocker(widget);
    change(widget);
}

} // namespace

void NewProjectView::showInputs()
{
    quietly(m_firstDay, [&](QDateEdit *edit) { edit->setDate(m_form.firstDay.toLocalTime().date()); });
    // Clamped before the cast, so a large count can't wrap: 0 shows as 1 and 20 as 14.
    quietly(m_days, [&](QSpinBox *spin) { spin->setValue(int(std::clamp<qint64>(m_form.days, 1, 14))); });
    quietly(m_name, [&](QLineEdit *edit) {
        // setText() moves the cursor to the end and clears the undo history, so text that already
        // matches is left alone.
        if (edit->text() != m_form.name)
            edit->setText(m_form.name);
    });
    if (m_deliveryTree)
        m_deliveryTree->setText(m_form.delivery);
    quietly(m_deliveryText, [&](QPlainTextEdit *edit) {
        if (edit->toPlainText() != m_form.delivery)
            edit->setPlainText(m_form.delivery);
    });
    quietly(m_addDate, [&](QCheckBox *box) { box->setChecked(m_form.addDate); });
    // findData() gives -1 for a style not in the list; that becomes 0, the first entry.
    quietly(m_dateStyle, [&](QComboBox *box) { box->setCurrentIndex(std::max(box->findData(m_form.dateStyle), 0)); });
    quietly(m_backupOn, [&](QCheckBox *box) { box->setChecked(m_form.backupOn); });
    m_delivery->setOpen(m_form.collectionsOpen);
}

void NewProjectView::refresh()
{
    refreshBasics();
    refreshSections();
    refreshButtonBar();
    refreshReplyParts();
}

void NewProjectView::refreshBasics()
{
    const bool editing = m_form.editing.has_value();
    // The first match wins: video, then an own plan, then the RAWS and FINALS text for a new
    // project or an edited one with rawsAndFinals true. An edited project where that is false or
    // unset gets the plain day text.
    if (m_form.video)
        m_foldersCaption->setText(QStringLiteral(
            "Folders: Video \u203A Day 1 \u203A videographer \u203A A-Cam (camera) \u203A A001 for each card, exactly as "
            "the camera wrote it; Video \u203A Sorting \u203A Day 1 \u203A 01 General Textures \u2026 for sorting clips "
            "into."));
    else if (m_form.folderPlan)
        m_foldersCaption->setText(QStringLiteral("Folders: your own, set up under Folders below."));
    else if (!editing || m_form.editing->rawsAndFinals.value_or(false))
        m_foldersCaption->setText(QStringLiteral(
            "Folders: RAWS \u203A Day 1 \u203A photographer \u203A 01 Keynote \u203A Tovi Camera A (each hand-in is a new "
            "batch); FINALS \u203A Live Requests, and Event Finals \u203A a folder per delivery collection."));
    else
        m_foldersCaption->setText(QStringLiteral("Folders: Day 1 \u203A photographer \u203A 01 Keynote \u203A Tovi Camera "
                                                 "A. Each photographer's hand-in is a new batch."));

    const QString name = m_form.trimmedName();
    const QString autoName = m_form.autoName();
    m_nameHint->setVisible(name.isEmpty());
    if (m_dateStyle) {
        m_dateStyle->setItemText(0, Project::dateText(m_form.firstDay));
        m_dateStyle->setItemText(1, DateText::day(m_form.firstDay));
        m_dateStyle->setEnabled(m_form.addDate);
    }
    m_projectLine->setText(QStringLiteral("Project: ") + (name.isEmpty() ? enDash : name) + QStringLiteral("  \u00B7  ")
                           + Project::dateText(m_form.firstDay)
                           + (m_form.days >= 2 ? QStringLiteral(" (%1 days)").arg(m_form.days) : QString()));
    m_folderLine->setText(QStringLiteral("Folder: ") + (autoName.isEmpty() ? enDash : autoName)
                          + (editing ? QStringLiteral(" (stays as it is)") : QString()));
    // Warns when the folder name would carry a date twice: the typed name already looks dated and
    // addDate is on. An edit is left out because its folder keeps its name.
    m_datedWarning->setVisible(!editing && m_form.addDate && Project::looksDated(m_form.name));
}

void NewProjectView::refreshSections()
{
    m_delivery->setSummary(m_form.video ? m_form.sortingSummary() : m_form.collectionsSummary());
    if (m_deliveryTree) {
        m_deliveryTree->setEventSet(m_form.autoName());
        m_deliveryTree->setFirstDay(m_form.firstDay);
        m_deliveryTree->setDays(m_form.days);
    }
    if (m_folders) {
        const bool ownPlan = m_form.folderPlan.has_value();
        m_planTitle->setText(ownPlan ? QStringLiteral("Your own folders") : QStringLiteral("The usual folders"));
        m_planSummary->setText(ownPlan ? NewProjectForm::summary(*m_form.folderPlan)
                                       : QStringLiteral("RAWS \u203A Day 1 \u203A photographer \u203A 01 Keynote \u203A "
                                                        "Tovi Camera A"));
        m_usualFolders->setVisible(ownPlan);
        m_organise->setText(ownPlan ? QStringLiteral("Change\u2026") : QStringLiteral("Set Up Folders\u2026"));
        m_organise->setAccessibleName(m_organise->text());
        // openOrganiser is a public member that can be set after construction, so the button
        // follows it at the next refresh.
        m_organise->setVisible(bool(openOrganiser));
    }
    if (m_rootSection) {
        m_rootRow->setFolder(m_form.root);
        m_rootCreates->setVisible(m_form.root.has_value());
        if (m_form.root)
            m_rootCreates->setText(QStringLiteral("Creates ") + placeText(*m_form.root) + QStringLiteral(" \u203A ")
                                   + m_form.autoName());
    }
    if (m_backupSection) {
        m_backupRow->setVisible(m_form.backupOn);
        m_backupRow->setFolder(m_form.backupRoot);
        // Both folders are tested before they're dereferenced, so the order of the conditions
        // matters. The drives are compared by volume name.
        m_sameDrive->setVisible(m_form.backupOn && m_form.backupRoot && m_form.root
                                && VolumeNames::shared().name(*m_form.backupRoot) == VolumeNames::shared().name(*m_form.root));
        m_oneCopy->setVisible(!m_form.backupOn);
    }
}

void NewProjectView::refreshButtonBar()
{
    m_error->setVisible(m_form.error.has_value());
    m_error->setText(m_form.error.value_or(QString()));
    // m_save exists in an edit's button bar; returning here keeps the create widgets below from
    // being touched.
    if (m_save) {
        GreyedReason::enable(*m_save, !m_form.trimmedName().isEmpty(), QStringLiteral("Type the project's name first."));
        return;
    }
    // Unconfirmed parts outrank a nudge: with both present the tick-first line shows and the nudge
    // is hidden. That line's text is also the reason given for the greyed Create button.
    const bool unticked = !m_form.unconfirmed().isEmpty();
    m_tickFirst->setVisible(unticked);
    m_nudge->setVisible(!unticked && m_form.nudge.has_value());
    m_nudge->setText(m_form.nudge.value_or(QString()));
    GreyedReason::enable(*m_create, !unticked, m_tickFirst->text());
}

void NewProjectView::refreshReplyParts()
{
    if (m_brief)
        m_brief->showReply(m_form.reply, m_form.replyParts(), m_form.confirmed);
}
