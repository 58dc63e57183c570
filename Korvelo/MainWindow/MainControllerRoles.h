#pragma once

#include <memory>

class BackgroundStatus;
class CropTool;
class CullKeys;
class CullMode;
class CullPace;
class FindCommands;
class FolderChanges;
class LoupeClipping;
class LoupeTools;
class MetadataPanels;
class PanelWindows;
class PhotoDrag;
class PhotoMenus;
class PhotoRotation;
class PreviewWiring;
class ProjectsAndPeople;
class ReferencePhoto;
class SelectsHost;
class SettingsPanels;
class SheetDataSource;
class SheetMagnifier;
class SheetMenuCommands;
class SheetOutput;
class SheetStatus;
class SheetTabs;
class SheetTargets;
class SheetToolbarCommands;
class ThumbnailOffer;
class TimeStripControl;
class WindowMessages;

// The roles that carry out the main window's work, each a class of its own in this folder,
// in the order MainController makes them: each is handed the ones made before it, and the
// later ones as they are built (BuiltLater). MainController owns them and reaches them here.
struct MainControllerRoles
{
    // Made first, so that the roles can be handed it: it needs only the windows.
    std::unique_ptr<WindowMessages> windowMessages;
    std::unique_ptr<SheetDataSource> sheetDataSource;
    std::unique_ptr<SheetToolbarCommands> sheetToolbarCommands;
    std::unique_ptr<SheetTargets> sheetTargets;
    std::unique_ptr<SheetStatus> sheetStatus;
    std::unique_ptr<BackgroundStatus> backgroundStatus;
    std::unique_ptr<CullMode> cullMode;
    std::unique_ptr<CullPace> cullPace;
    // After the status line and the cull-mode question, which it is handed.
    std::unique_ptr<SheetTabs> sheetTabs;
    std::unique_ptr<ThumbnailOffer> thumbnailOffer;
    std::unique_ptr<PreviewWiring> previewWiring;
    std::unique_ptr<ReferencePhoto> reference;
    std::unique_ptr<CropTool> cropTool;
    std::unique_ptr<LoupeTools> loupeTools;
    std::unique_ptr<LoupeClipping> loupeClipping;
    std::unique_ptr<SheetMagnifier> sheetMagnifier;
    std::unique_ptr<PhotoRotation> photoRotation;
    std::unique_ptr<FolderChanges> folderChanges;
    std::unique_ptr<TimeStripControl> timeStripControl;
    std::unique_ptr<PanelWindows> panelWindows;
    std::unique_ptr<MetadataPanels> metadataPanels;
    std::unique_ptr<SettingsPanels> settingsPanels;
    std::unique_ptr<SheetOutput> sheetOutput;
    std::unique_ptr<FindCommands> findCommands;
    std::unique_ptr<ProjectsAndPeople> projectsAndPeople;
    std::unique_ptr<SheetMenuCommands> sheetMenuCommands;
    std::unique_ptr<PhotoMenus> photoMenus;
    std::unique_ptr<PhotoDrag> photoDrag;
    std::unique_ptr<SelectsHost> selectsHost;
    // Made last: it is handed the roles it drives.
    std::unique_ptr<CullKeys> cullKeys;
};
