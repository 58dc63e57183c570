// The commands of the main menu and the photo context menu, by the name each item sends.
// Nearly all of them forward to the main window controller; the ones that decide
// something of their own follow the table. A name the table lacks belongs to a feature
// not in this version yet: its items are greyed, saying why (AppDelegate_Unavailable.cpp).
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/EditInMenu.h"
#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"
#include "Korvelo/MainWindow/FeatureCommands/EmailCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/MetadataToolCommands.h"
#include "Korvelo/MainWindow/FeatureCommands/PrintCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/RawTimesCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/SlideShowCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolFileCommands.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolPlaceCommands.h"
#include "Korvelo/MainWindow/FileSheets.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PhotoRotation.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SettingsPanels.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/MainWindow/SheetMenuCommands.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestCommand.h"
#include "Korvelo/Selects/SelectsCommand.h"
#include "Korvelo/Shell/Home/AboutBox.h"
#include "Korvelo/Shell/Home/AppInfo.h"
#include "Korvelo/Shell/FocusedText.h"
#include "Korvelo/Shell/Updates/Updater.h"
#include "Korvelo/Shell/Home/WelcomeWindow.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/DesktopApps.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUndoStack>

#include <algorithm>

namespace {

// A window the user could close with its close button.
bool closable(const QWidget &window)
{
    // Qt gives a plain window its usual buttons. With CustomizeWindowHint it gets only the buttons
    // its flags name, so such a window counts only when it also asks for the close button. A
    // dialog with CustomizeWindowHint and a title hint alone is therefore not closable.
    const Qt::WindowFlags flags = window.windowFlags();
    // Popups and tooltips are windows to Qt as well, so isWindow() alone would let them through.
    // They are ruled out by type.
    return window.isWindow() && window.windowType() != Qt::Popup && window.windowType() != Qt::ToolTip
           && (!(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint));
}

// showNormal() also clears the maximized state, so a window that was maximized before going full
// screen comes back at its normal size.
void toggleFullScreen(QWidget &window)
{
    if (window.isFullScreen())
        window.showNormal();
    else
        window.showFullScreen();
}

// What a menu command reaches of the main window.
CommandNeighbours neighbours(AppDelegate &d)
{
    // The command objects built from this in the table are temporaries, gone once the statement
    // ends. Work that goes on after the call can't rely on the command object itself.
    return d.main().commandNeighbours();
}

// An address the desktop could not open is said on the window, with the address, for the
// user to take elsewhere.
void sayWhenUnopened(MainController &main, const std::optional<QString> &unopened)
{
    // An empty optional means the desktop took the address and nothing is shown. Otherwise the
    // value is itself the banner's text.
    if (unopened)
        main.windowMessages().showBanner(*unopened, false, false);
}

} // namespace

// Built once, on the first call, and shared from then on. That is why the rows capture nothing and
// receive the delegate and the item as arguments: state kept in a row would be shared by every
// use.
const QHash<QString, AppDelegate::Command> &AppDelegate::commands()
{
    using Item = const CommandAction &;
    // Each key must match the command name of its menu item exactly. If a name were entered twice,
    // the later row would replace the earlier one without any warning. Rows that serve a group of
    // items, such as setRating, setClass or viewRating, take the choice from item.tag(), so one
    // row covers the whole group.
    static const QHash<QString, Command> table{
        // Application menu
        {"showAbout", [](AppDelegate &d, Item) { d.showAbout(); }},
        {"checkForUpdates", [](AppDelegate &, Item) { Updater::checkNow(); }},
        {"showPreferences", [](AppDelegate &d, Item) { emit d.m_main.preferencesRequested(); }},
        {"hide", [](AppDelegate &d, Item) { d.hideWindows(); }},
        {"terminate", [](AppDelegate &d, Item) { d.requestQuit(); }},
        // File menu
        {"newTab", [](AppDelegate &d, Item) { d.bringForward(); d.m_main.sheetTabs().newTab(); }},
        {"openFolder", [](AppDelegate &d, Item) {
            // Only a hidden window is brought up first. One that is already visible stays as it
            // is, whereas newTab calls bringForward() in either case.
            if (!d.m_main.window()->isVisible())
                d.bringForward();
            d.m_main.sheetTabs().pickFolderForTab(true);
        }},
        {"closeTab", [](AppDelegate &d, Item) { d.closeWindowOrTab(); }},
        {"closeOtherTabs", [](AppDelegate &d, Item) { d.m_main.sheetTabs().closeOtherTabs(std::nullopt); }},
        {"newProject", [](AppDelegate &d, Item) {
            // As with openFolder, a hidden main window is brought up before the project view is
            // asked for, and a visible one is left alone.
            if (!d.m_main.window()->isVisible())
                d.bringForward();
            d.m_main.projectsAndPeople().showNewProject();
        }},
        {"newWeddingProject", [](AppDelegate &d, Item) {
            if (!d.m_main.window()->isVisible())
                d.bringForward();
            d.m_main.projectsAndPeople().showNewWeddingProject();
        }},
        {"openIngest", [](AppDelegate &d, Item) {
            // showIngest is a hook that may be unset, and then the command does nothing. The empty
            // request carries no project or other choice, unlike the requests cardMounted makes.
            if (d.showIngest)
                d.showIngest({});
        }},
        {"openVideoIngest", [](AppDelegate &d, Item) {
            // This hook is tested apart from showIngest, so either kind of ingest can be available
            // without the other.
            if (d.apartWindows.videoIngest)
                d.apartWindows.videoIngest();
        }},
        {"ingestFromSelection", [](AppDelegate &d, Item) { d.ingestFromSelection(); }},
        {"deletePhotos", [](AppDelegate &d, Item) { d.m_main.folderChanges().deletePhotos(); }},
        {"renamePhotos", [](AppDelegate &d, Item) { FileSheets(neighbours(d)).renamePhotos(); }},
        {"exportPhotos", [](AppDelegate &d, Item) { ExportCommand(neighbours(d)).showExport(true); }},
        {"spaceSaverSelected", [](AppDelegate &d, Item) { SpaceSaverCommand(neighbours(d)).selected(); }},
        {"spaceSaverFolder", [](AppDelegate &d, Item) { SpaceSaverCommand(neighbours(d)).folders(std::nullopt, false); }},
        {"spaceSaverFolderDeep", [](AppDelegate &d, Item) { SpaceSaverCommand(neighbours(d)).folders(std::nullopt, true); }},
        {"saveAs", [](AppDelegate &d, Item) { ExportCommand(neighbours(d)).showExport(false); }},
        {"copyMovePhotos", [](AppDelegate &d, Item) { FileSheets(neighbours(d)).copyMovePhotos(); }},
        {"sendToLiveRequests", [](AppDelegate &d, Item) { LiveRequestCommand(d.m_main.selectsHost()).send(); }},
        {"copyToSelects", [](AppDelegate &d, Item) { SelectsCommand(d.m_main.selectsHost()).copyToSelects(); }},
        {"spaceSaverDropper", [](AppDelegate &d, Item) {
            if (d.showSpaceSaver)
                d.showSpaceSaver();
        }},
        {"pageSetup", [](AppDelegate &d, Item) { d.pageSetup(); }},
        {"printPhotos", [](AppDelegate &d, Item) { PrintCommand(neighbours(d)).printPhotos(); }},
        {"sharePhotos", [](AppDelegate &d, Item) { d.m_main.sheetOutput().sharePhotos(std::nullopt); }},
        {"shareForSocial", [](AppDelegate &d, Item) { d.m_main.sheetOutput().shareForSocial(); }},
        {"emailPhotos", [](AppDelegate &d, Item) { EmailCommand(neighbours(d)).emailPhotos(); }},
        {"uploadPhotos", [](AppDelegate &d, Item) { d.m_main.sheetOutput().uploadPhotos(std::nullopt); }},
        // Edit menu
        {"undoChange", [](AppDelegate &d, Item) { d.undoChange(false); }},
        {"redoChange", [](AppDelegate &d, Item) { d.undoChange(true); }},
        {"cut", [](AppDelegate &, Item) { FocusedText::perform(FocusedText::Edit::cut); }},
        {"takeSnapshot", [](AppDelegate &d, Item) { d.m_main.sheetOutput().takeSnapshot(); }},
        // Find menu
        {"find", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(false, std::nullopt); }},
        {"findReplace", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(true, std::nullopt); }},
        {"findWords", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(false, QSet<QString>{FindQuery::wordsInPhotos}); }},
        {"findKeywords", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(false, QSet<QString>{QStringLiteral("Keywords")}); }},
        {"findMetadata", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(false, FindModel::metadataPlaces()); }},
        {"showPeople", [](AppDelegate &d, Item) { d.m_main.projectsAndPeople().showPeople(std::optional<Project>()); }},
        {"findFilenames", [](AppDelegate &d, Item) { d.m_main.findCommands().showFind(false, QSet<QString>{FindQuery::filename}); }},
        {"slideShow", [](AppDelegate &d, Item) { SlideShowCommand(neighbours(d)).slideShow(); }},
        {"pasteSnapshot", [](AppDelegate &d, Item) { d.m_main.sheetOutput().pasteSnapshot(); }},
        {"setCodes", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showCodeReplacements(); }},
        {"setSequence", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showSequence(); }},
        {"setUserVariables", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showUserVariables(); }},
        {"showInfo", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showInfo(); }},
        {"showTemplate", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showTemplate(); }},
        {"applyTemplate", [](AppDelegate &d, Item) { d.m_main.metadataPanels().applyTemplateKey(); }},
        {"showIngestTemplate", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showIngestTemplate(true); }},
        {"showProjectTemplate", [](AppDelegate &d, Item) {
            // The template belongs to a project, so without one here there is nothing to show, and
            // the beep tells the user that the command was heard.
            if (const std::optional<Project> project = d.m_main.sheetTargets().projectHere())
                d.m_main.metadataPanels().showProjectTemplate(*project);
            else
                Beep::sound();
        }},
        {"showCredentials", [](AppDelegate &d, Item) { d.m_main.sheetOutput().showCredentials(); }},
        {"showCredentialsCertificate", [](AppDelegate &d, Item) { d.m_main.sheetOutput().showCredentialsCertificate(); }},
        {"findOnMac", [](AppDelegate &d, Item) { d.m_main.findCommands().searchMyMac(QString()); }},
        {"showKeywords", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showKeywords(); }},
        {"showStructured", [](AppDelegate &d, Item) { d.m_main.metadataPanels().showStructuredKeywords(); }},
        {"editPhotos", [](AppDelegate &d, Item) { d.m_main.sheetOutput().editPhotos(std::nullopt, false); }},
        {"editWith", [](AppDelegate &d, Item item) { d.m_main.sheetOutput().editPhotos(EditInMenu::applicationOf(item), false); }},
        {"copy", [](AppDelegate &d, Item) { d.copyFiles(); }},
        {"copyFiles", [](AppDelegate &d, Item) { d.m_main.folderChanges().copyFiles(); }},
        {"paste", [](AppDelegate &d, Item) { d.pasteFiles(); }},
        {"showInFinder", [](AppDelegate &d, Item) { d.m_main.folderChanges().showInFileManager(); }},
        {"selectAllPhotos", [](AppDelegate &d, Item) { d.selectAllPhotos(); }},
        {"deselectAllPhotos", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().deselectAll(); }},
        {"selectTagged", [](AppDelegate &d, Item) { d.m_main.sheetTargets().selectTagged(); }},
        {"selectOthers", [](AppDelegate &d, Item) { d.m_main.sheetTargets().selectOthers(); }},
        {"selectByRating", [](AppDelegate &d, Item item) { d.m_main.sheetTargets().selectWhere(SheetTargets::ratingTest(item.tag()), SheetTargets::noneRated(item.tag())); }},
        {"selectByClass", [](AppDelegate &d, Item item) { d.m_main.sheetTargets().selectWhere(SheetTargets::classTest(item.tag()), SheetTargets::noneInClass(item.tag())); }},
        {"selectRotated", [](AppDelegate &d, Item) { d.m_main.sheetTargets().selectWhere(&SheetTargets::isRotated, QStringLiteral("No photos are rotated")); }},
        {"selectCropped", [](AppDelegate &d, Item) { d.m_main.sheetTargets().selectWhere(&SheetTargets::isCropped, QStringLiteral("No photos are cropped")); }},
        {"selectTransferred", [](AppDelegate &d, Item) { d.m_main.sheetTargets().selectTransferred(); }},
        {"clearTransferred", [](AppDelegate &d, Item) { d.m_main.sheetTargets().clearTransferred(); }},
        {"setAutocomplete", [](AppDelegate &d, Item) { d.chooseAutocompleteFile(); }},
        {"reloadCodes", [](AppDelegate &, Item) { CodeReplacements::shared().reload(true); }},
        // Image menu
        {"notThisPerson", [](AppDelegate &d, Item) { d.m_main.projectsAndPeople().notThisPerson(); }},
        {"rotateCCW", [](AppDelegate &d, Item) { d.m_main.photoRotation().rotateSelection(false); }},
        {"rotateCW", [](AppDelegate &d, Item) { d.m_main.photoRotation().rotateSelection(true); }},
        {"mirrorH", [](AppDelegate &d, Item) { d.m_main.photoRotation().mirrorSelection(true); }},
        {"mirrorV", [](AppDelegate &d, Item) { d.m_main.photoRotation().mirrorSelection(false); }},
        // Only a key asks before changing every photo showing; a mouse choice never does.
        {"tagPhotos", [](AppDelegate &d, Item) { d.m_main.cullKeys().setTag(true, CommandAction::triggeredByKey()); }},
        {"untagPhotos", [](AppDelegate &d, Item) { d.m_main.cullKeys().setTag(false, CommandAction::triggeredByKey()); }},
        {"setClass", [](AppDelegate &d, Item item) { d.m_main.cullKeys().setColorClass(item.tag(), CommandAction::triggeredByKey()); }},
        {"setRating", [](AppDelegate &d, Item item) { d.m_main.cullKeys().setRating(item.tag(), CommandAction::triggeredByKey()); }},
        {"preview", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().previewSelection(); }},
        // Tools menu
        {"toolWriteRawTimes", [](AppDelegate &d, Item) { RawTimesCommand(neighbours(d)).writeTimesIntoRaws(); }},
        {"toolPutBackRawTimes", [](AppDelegate &d, Item) { RawTimesCommand(neighbours(d)).putBackCameraTimes(); }},
        {"toolClock", [](AppDelegate &d, Item) { ClockCommands(neighbours(d)).showCameraClock(); }},
        {"toolSyncClocks", [](AppDelegate &d, Item) { ClockCommands(neighbours(d)).syncClocks(); }},
        {"toolTimes", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).adjustTimes(); }},
        {"toolResolution", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).changeResolution(); }},
        {"toolRemapToRating", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).remap(true); }},
        {"toolRemapToClass", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).remap(false); }},
        {"toolUpdate", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).updateXMP(); }},
        {"toolDeleteMeta", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).deleteMetadata(); }},
        {"toolRemoveCrops", [](AppDelegate &d, Item) { MetadataToolCommands(neighbours(d)).removeCrops(); }},
        {"toolDNG", [](AppDelegate &d, Item) { ToolFileCommands(neighbours(d)).convertToDNG(); }},
        {"toolApplyRotation", [](AppDelegate &d, Item) { ToolFileCommands(neighbours(d)).applyRotation(); }},
        {"toolTrim", [](AppDelegate &d, Item) { ToolFileCommands(neighbours(d)).trimJPEGs(); }},
        {"toolICC", [](AppDelegate &d, Item) { ToolFileCommands(neighbours(d)).embedICC(); }},
        {"toolExtract", [](AppDelegate &d, Item) { ToolFileCommands(neighbours(d)).extractPreviews(); }},
        {"toolGeocode", [](AppDelegate &d, Item) { ToolPlaceCommands(neighbours(d)).reverseGeocode(); }},
        {"toolGPX", [](AppDelegate &d, Item) { ToolPlaceCommands(neighbours(d)).importGPX(); }},
        {"toolSetGPS", [](AppDelegate &d, Item) { ToolPlaceCommands(neighbours(d)).setGPS(); }},
        // View menu
        {"toggleStacks", [](AppDelegate &d, Item) { d.m_main.sheetToolbarCommands().toggleStacksShown(); }},
        {"viewAll", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().viewPhotos(SheetFilter::View::all); }},
        {"viewSelected", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().viewPhotos(SheetFilter::View::selected); }},
        {"viewTagged", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().viewPhotos(SheetFilter::View::tagged); }},
        {"viewUntagged", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().viewPhotos(SheetFilter::View::untagged); }},
        {"viewRating", [](AppDelegate &d, Item item) { d.m_main.sheetMenuCommands().viewRating(item.tag()); }},
        {"viewColorClass", [](AppDelegate &d, Item item) { d.m_main.sheetMenuCommands().viewColorClass(item.tag()); }},
        {"rescan", [](AppDelegate &d, Item) { d.m_main.sheetTabs().rescanAsked(); }},
        {"makeArrangement", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().makeArrangement(); }},
        {"editCustomSorts", [](AppDelegate &d, Item) {
            // The hook is looked up at each use, so it may be set after this table is built. Until
            // then the command has no effect.
            if (d.m_main.sheetToolbarCommands().showCustomSorts)
                d.m_main.sheetToolbarCommands().showCustomSorts();
        }},
        {"toggleSimpleMenus", [](AppDelegate &d, Item) { d.toggleSimpleMenus(); }},
        {"showShortcuts", [](AppDelegate &d, Item) { d.m_main.settingsPanels().showShortcuts(); }},
        {"showHome", [](AppDelegate &d, Item) { d.showHome(); }},
        {"toggleLightroomEdits", [](AppDelegate &d, Item) { d.m_main.sheetMagnifier().toggleShowEdits(); }},
        {"cursorLoupe", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().setCursorMode(true); }},
        {"cursorSelection", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().setCursorMode(false); }},
        // Window menu
        {"performMiniaturize", [](AppDelegate &, Item) {
            // Acts on whichever of the program's windows has the focus, a dialog included, not on
            // the main window in particular. activeWindow() is null while another program has the
            // focus, and then nothing happens.
            if (QWidget *window = QApplication::activeWindow())
                window->showMinimized();
        }},
        {"toggleFullScreen", [](AppDelegate &, Item) {
            // The same choice of window as performMiniaturize. bareFullScreen, by contrast, goes
            // through the main window's sheet commands whatever is active.
            if (QWidget *window = QApplication::activeWindow())
                toggleFullScreen(*window);
        }},
        {"bareFullScreen", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().toggleBareFullScreen(); }},
        {"nextTab", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().cycleTab(1); }},
        {"previousTab", [](AppDelegate &d, Item) { d.m_main.sheetMenuCommands().cycleTab(-1); }},
        // Help menu
        {"showWelcome", [](AppDelegate &d, Item) {
            // The callback may run long after this row has returned. QPointer becomes null when
            // the delegate is destroyed, so a late call is dropped, where a captured `d` would
            // dangle.
            WelcomeWindow::show([self = QPointer<AppDelegate>(&d)] {
                if (self)
                    self->offerSpaceSaver();
            });
        }},
        {"showGuide", [](AppDelegate &d, Item) { sayWhenUnopened(d.m_main, AppInfo::openGuide()); }},
        {"emailSupport", [](AppDelegate &d, Item) { sayWhenUnopened(d.m_main, AppInfo::writeToUs()); }},
        {"openSite", [](AppDelegate &d, Item) { sayWhenUnopened(d.m_main, DesktopApps::open(AppInfo::site())); }},
        {"openWhatsNew", [](AppDelegate &d, Item) {
            // The leading slash makes resolved() replace the site's own path instead of adding to
            // it: a site whose path is /en/home still gives /releases/.
            sayWhenUnopened(d.m_main, DesktopApps::open(AppInfo::site().resolved(QUrl(QStringLiteral("/releases/")))));
        }},
    };
    return table;
}

// Reads the same table as perform(), so a command reported as answered here has a row to run
// there.
bool AppDelegate::answers(const QString &command)
{
    return commands().contains(command);
}

void AppDelegate::perform(const CommandAction &item)
{
    // constFind() keeps an unknown name from reaching an empty function, which would throw when
    // called. Such a name is ignored without a beep or message. The row gets the item itself, so
    // it can read its tag or other data.
    if (const auto command = commands().constFind(item.command()); command != commands().cend())
        (*command)(*this, item);
}

// Close: another closable window closes; the loupe goes back to the sheet; otherwise the
// current tab closes.
void AppDelegate::closeWindowOrTab()
{
    // This is null when none of the program's windows has the focus. The later branches then still
    // apply to the main window.
    QWidget *active = QApplication::activeWindow();
    // The preview window is left out here so that Close on it reaches the loupe branch instead of
    // closing the window. The main window is left out too, since Close there means the loupe or a
    // tab. An active window without a close button also falls through to those branches.
    if (active && active != m_main.window() && !qobject_cast<PreviewWindow *>(active) && closable(*active)) {
        // close() sends a close event that the window may refuse, for example to ask about unsaved
        // input, so the window can still be open afterwards.
        active->close();
    } else if (m_main.cullKeys().previewKey()) {
        // Tested before the tab is closed, so that Close pressed in the loupe only leaves the
        // loupe and the tab stays open.
        m_main.showGrid();
    } else {
        m_main.sheetTabs().closeTab(m_main.sheetTabs().currentTab());
    }
}

// Gathers the chosen photos as file paths, then opens ingest and hands them over. If nothing
// usable was gathered it stops before opening anything.
void AppDelegate::ingestFromSelection()
{
    QStringList files;
    // Without a library the block is skipped and `files` stays empty, which leads to the beep
    // below.
    if (const std::shared_ptr<Library> &library = m_main.library()) {
        // With the loupe open the command works on the photos that operations apply to there. On
        // the sheet it takes the selection.
        QList<int> photos = m_main.cullKeys().previewKey() ? m_main.sheetTargets().opPhotos() : m_main.sheetTargets().selectedPhotos();
        // Puts a selection into library order, whatever order it arrived in: 7, 2, 5 becomes 2, 5,
        // 7. The loupe's list keeps the order it came in.
        if (!m_main.cullKeys().previewKey())
            std::sort(photos.begin(), photos.end());
        // An index outside the library is skipped instead of read: with 10 photos, 9 is the last
        // one taken and 12 is dropped.
        for (int index : photos)
            if (index >= 0 && index < library->photos().size())
                files.append(library->photos().at(index).url());
    }
    // Covers three cases at once: no library, nothing chosen, and indices that were all out of
    // range.
    if (files.isEmpty()) {
        Beep::sound();
        return;
    }
    // Ingest is shown before the files are handed over, so they are added to an ingest that has
    // already been asked for. Putting this call second would let the empty request come after the
    // files.
    if (showIngest)
        showIngest({});
    // Tested on its own, so the files are still passed on when showIngest is unset.
    if (addSelectionToIngest)
        addSelectionToIngest(files);
}

// A focused text field undoes its own typing; with none to take back, the last photo
// edit is undone, as the item's state says.
void AppDelegate::undoChange(bool redo)
{
    const FocusedText::Edit edit = redo ? FocusedText::Edit::redo : FocusedText::Edit::undo;
    // Both parts must hold: the field has something to undo, and it really did so. If a focused
    // field has no typing left to take back, or perform() reports failure, control goes on to the
    // photo edits. The two are never both undone by one keypress.
    if (FocusedText::has(edit) && FocusedText::perform(edit))
        return;
    // The photo history is reached through a static call, so it is the same one whichever delegate
    // or window asks.
    if (redo)
        MainController::undo().redo();
    else
        MainController::undo().undo();
}

void AppDelegate::selectAllPhotos()
{
    // perform() returns true when focused text took the command, so either the text or the photos
    // are selected, never both.
    if (!FocusedText::perform(FocusedText::Edit::selectAll))
        m_main.sheetTargets().selectAll();
}

void AppDelegate::copyFiles()
{
    // Focused text comes first here, for the "copy" command. The separate "copyFiles" command goes
    // straight to folderChanges() and copies the photos even while a text field has the focus.
    // "cut" has no such fallback and only ever acts on text.
    if (!FocusedText::perform(FocusedText::Edit::copy))
        m_main.folderChanges().copyFiles();
}

void AppDelegate::pasteFiles()
{
    // Text takes the paste before the library is looked at, so pasting into a field works with no
    // folder open and without the banner below.
    if (FocusedText::perform(FocusedText::Edit::paste))
        return;
    const std::shared_ptr<Library> &library = m_main.library();
    // The null test has to come first, as the second half dereferences the library. The empty test
    // is needed because first() must not be called on an empty list.
    if (!library || library->folders().isEmpty()) {
        Beep::sound();
        m_main.windowMessages().showBanner(QStringLiteral("Open the folder to paste into first."), false, false);
        return;
    }
    // When the library shows several folders, the files go into the first alone: with A and B
    // open, they land in A.
    m_main.folderChanges().pasteFiles(library->folders().first());
}

void AppDelegate::showAbout()
{
    // exec() blocks until the box is closed, so the main window is brought forward only after the
    // user has finished with it.
    AboutBox::make(m_main.window())->exec();
    bringForward();
}

void AppDelegate::pageSetup()
{
    // The dialog works on the shared printer itself, not a copy, so an accepted page size or
    // orientation stays with it after the dialog is gone. The result of exec() needs no check, as
    // there is nothing to store here.
    QPageSetupDialog dialog(&SharedPrinter::printer(), m_main.window());
    dialog.exec();
}

void AppDelegate::chooseAutocompleteFile()
{
    // A dialog object is used instead of a static getOpenFileName() call because the button's
    // label is changed below.
    QFileDialog dialog(m_main.window(), QStringLiteral(
        "Choose your autocomplete file: a text file with one entry per line, like Photo Mechanic®'s"));
    // Limits the choice to a single file that exists, which is why taking the first selected file
    // is enough.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters({QStringLiteral("text/plain")});
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Use"));
    // Cancelling leaves before either setting is written, so an earlier file and its on or off
    // state are kept.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the path is remembered. The file is not opened or checked here. The path is written
    // before the switch, so code that sees the switch turned on finds the new path already in
    // place.
    Defaults::standard().setValue(QStringLiteral("fieldSuggestFile"), dialog.selectedFiles().first());
    // Choosing a file also turns the suggestions on, even if the user had switched them off
    // before.
    Defaults::standard().setValue(QStringLiteral("fieldSuggest"), true);
}

// The desktop cannot hide a program: its windows go to the task bar instead.
void AppDelegate::hideWindows()
{
    // The visibility test matters because showMinimized() also shows a window, so hidden ones
    // would appear in the task bar. Popups and windows without a close button are left as they
    // are.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && closable(*window))
            window->showMinimized();
}

// Fills the menu with the editors known at this moment, so it has to be called again for a later
// change in the list or the preferred editor to show.
void AppDelegate::fillEditIn(QMenu &menu)
{
    // Both editor hooks may be unset. A missing preferredEditor counts as no preference, and a
    // missing editorApps as an empty list.
    const std::optional<EditorApp> preferred = m_main.sheetOutput().preferredEditor ? m_main.sheetOutput().preferredEditor() : std::nullopt;
    // Only the preferred editor's path is passed on. A chosen item comes back through perform(),
    // where the "editWith" row reads the application from that item. The callback captures `this`,
    // so the menu's items must not be triggered after the delegate is gone.
    EditInMenu::fill(menu, m_main.sheetOutput().editorApps ? m_main.sheetOutput().editorApps() : QList<EditorApp>{},
                     preferred ? std::optional(preferred->path) : std::nullopt, QStringLiteral("Select a photo first"),
                     [this](CommandAction &item) { perform(item); });
}
