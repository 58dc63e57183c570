// The Files, Contact Sheet, Launching, IPTC/XMP, Preview, Keyboard Shortcuts, Accessibility and
// Korvelo pages.
#include "Korvelo/SettingsWindow/PreferencesView.h"

#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"
#include "Korvelo/SettingsWindow/ContactSheetPage.h"
#include "Korvelo/SettingsWindow/EditorPicker.h"
#include "Korvelo/SettingsWindow/IptcPage.h"
#include "Korvelo/SettingsWindow/PreviewPage.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"
#include "KorveloCore/Ingest/Cards/CardMountAction.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Both pages that offer this choice build it here, so they share one key, one list and one
// default. The anchor is the one thing that differs between them.
void PreferencesView::cardMountPicker(QFormLayout *form, const QString &anchor)
{
    SettingsControls::Items items;
    // The pickers list the actions in the order of allCases(). The text shown comes from label()
    // and the value stored from toString(), so rewording a label leaves saved choices valid.
    for (CardMountAction action : CardMountActions::allCases())
        items.append({CardMountActions::label(action), CardMountActions::toString(action)});
    // The default is the member fixed when the view was made, not a fresh read, so each page built
    // in this window falls back to the same choice.
    SettingsControls::picker(form, tr("When a card is inserted"), items, CardMountActions::key, m_cardMountDefault, anchor);
}

QWidget *PreferencesView::files()
{
    auto *page = new QWidget;
    QFormLayout *form = SettingsControls::form(page);
    // The stored values are booleans and the default is true, so a new sheet is the choice until
    // the user picks the other.
    SettingsControls::picker(form, tr("Double-click in Navigator or Favorites"),
                             {{tr("Opens in new Contact Sheet"), true}, {tr("Replaces the current Contact Sheet"), false}},
                             QStringLiteral("doubleClickNewSheet"), true, QStringLiteral("doubleClick"));
    SettingsControls::toggle(form, tr("Show File Manager tag colours in the Navigator and Favorites"),
                             QStringLiteral("navigatorFinderTags"), true, QStringLiteral("finderTags"));
    // The key comes from RenameTemplate rather than being spelled out again, so the two can't
    // drift apart.
    SettingsControls::toggle(form, tr("Keep spaces in renamed file names (Ingest's Rename as)"),
                             RenameTemplate::keepSpacesKey(), false, QStringLiteral("keepSpaces"));
    form->addRow(SettingsControls::caption(tr("As in Photo Mechanic®. Off, a space becomes -.")));
    // Worded in the negative: by its label, on means no warning, and the default of false leaves
    // the warning in place.
    SettingsControls::toggle(form, tr("Never warn when deleting photos"), QStringLiteral("neverWarnDelete"), false,
                             QStringLiteral("deleteWarn"));
    SettingsControls::toggle(form, tr("Play move to Trash sound"), QStringLiteral("trashSound"), true,
                             QStringLiteral("trashSound"));
    form->addRow(SettingsControls::caption(
        tr("Photos always go to the Trash; RAW files are never modified (their changes go in the .XMP sidecar). The "
           "external editor is on the Launching page, as in Photo Mechanic®.")));
    return page;
}

QWidget *PreferencesView::contactSheet()
{
    // Starts from the view's label lines, which may differ from the stored ones. The pointer is
    // kept so that reset() can refresh the page while it exists; it becomes null when the page is
    // deleted.
    m_contactSheetPage = new ContactSheetPage(labels);
    return m_contactSheetPage;
}

QWidget *PreferencesView::iptc()
{
    // runAlert has been set by the constructor at the latest, but sendCommand may still be empty
    // here.
    return new IptcPage(m_services.runAlert, m_services.sendCommand);
}

QWidget *PreferencesView::previewPane()
{
    // The test before the call matters: calling an empty std::function throws. With the service
    // unset the page is simply told false.
    return new PreviewPage(m_services.sidecarEditsAvailable && m_services.sidecarEditsAvailable());
}

QWidget *PreferencesView::launching()
{
    // Two titled groups stand in a column here, in place of the single form most pages use, and
    // each group has its own form inside.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    QFormLayout *editorForm = nullptr;
    QGroupBox *editor = SettingsControls::section(tr("External editor"), &editorForm);
    auto *picker = new EditorPicker;
    // The anchor goes on the picker, not on the group, so a jump centres and marks the picker
    // itself.
    SettingMark::anchor(picker, QStringLiteral("editor"));
    editorForm->addRow(picker);
    // The 5 here is just text; changing it does not change when the question is asked.
    SettingsControls::toggle(editorForm, tr("Don't ask before opening more than 5 photos"),
                             QStringLiteral("editManyNoAsk"), false);
    editorForm->addRow(SettingsControls::caption(
        tr("Ctrl+E (Image › Edit Photos, or Edit in the right-click menu) opens the photo you're previewing, or the "
           "selected photos on the contact sheet. RAW+JPEG opens the RAW.")));
    column->addWidget(editor);

    QFormLayout *cardForm = nullptr;
    QGroupBox *cards = SettingsControls::section(tr("Memory cards"), &cardForm);
    cardMountPicker(cardForm, QStringLiteral("cardMount"));
    column->addWidget(cards);
    // The scroll area stretches the page to at least its own height; this takes up the spare room,
    // so the groups stay at the top.
    column->addStretch();
    return page;
}

QWidget *PreferencesView::shortcutsPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    // No margins, so the editor uses the full width of the page; the button row below brings its
    // own.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The editor in the page has no Done: the window's own close ends it.
    auto *editor = new KeyboardShortcutsView(m_services.menu, [] {}, false);
    // A jump to this anchor opens the page but draws no mark, since frame() leaves the mark and
    // scroll area null for this page.
    SettingMark::anchor(editor, QStringLiteral("shortcuts"));
    column->addWidget(editor, 1);

    // Opens the editor in a window of its own by sending the named command through the service, so
    // this view needs no knowledge of that window.
    QPushButton *own = SettingsControls::ownWindow(m_services.sendCommand, QStringLiteral("showShortcuts:"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 12);
    row->addStretch();
    row->addWidget(own);
    column->addLayout(row);
    return page;
}

QWidget *PreferencesView::accessibility()
{
    auto *page = new QWidget;
    QFormLayout *form = SettingsControls::form(page);
    // The same key as the Number keys row on Most Used. The two labels must stay in the same order
    // as there, rating first and colour class second, or the pages would show opposite choices for
    // one stored value.
    QWidget *pair = SettingsControls::radioPair(tr("0-5 sets Rating"), tr("0-8 sets Color Class"),
                                                QStringLiteral("singleKeyColorClass"), tr("Single key shortcuts"));
    SettingMark::anchor(pair, QStringLiteral("numberKeys"));
    form->addRow(tr("Single key shortcuts"), pair);
    // Off by default. The key and the anchor happen to be the same word but do different jobs: one
    // names the stored setting, the other is what a search jump looks for.
    SettingsControls::toggle(form, tr("Space bar tags and untags photos, as T does"), QStringLiteral("spaceTags"), false,
                             QStringLiteral("spaceTags"));
    form->addRow(SettingsControls::caption(
        tr("Double-click or Ctrl+R still opens the Preview, and Space still plays and pauses a video.")));
    return page;
}

QWidget *PreferencesView::korvelo()
{
    auto *page = new QWidget;
    QFormLayout *form = SettingsControls::form(page);
    // This toggle and the next are on by default, so both apply until switched off. Each has its
    // own anchor, so a search can lead to either one.
    SettingsControls::toggle(form, tr("Prepare stacks while ingesting"), QStringLiteral("ingestPrepareStacks"), true,
                             QStringLiteral("stacks"));
    SettingsControls::toggle(form, tr("Find faces and words in photos after a project ingest"),
                             QStringLiteral("peopleAfterIngest"), true, QStringLiteral("faces"));
    form->addRow(SettingsControls::caption(tr("What happens when a card goes in is on the Launching page.")));
    return page;
}
