#pragma once

#include "Korvelo/MainWindow/Seams/Window/CodeReplacementsShowing.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CellSelection;
class CommandTargets;
class CullSheet;
class CustomSortsEditing;
class FileBatches;
class GridDelegate;
class HostedWindow;
class PanelShowing;
class QWidget;
class SheetPictures;
class TemplateWindows;
class UserMessages;
struct MetadataTemplate;
struct Project;
struct SequenceNumber;

// The metadata windows of the sheet: the small panels for code replacements, the
// sequence number, user variables, keywords and custom sorts (MetadataPanels.cpp), the
// Info window (MetadataPanels_InfoWindow.cpp), the template windows
// (MetadataPanels_TemplateWindows.cpp) and applying a template to photos
// (MetadataPanels_ApplyTemplate.cpp).
//
// Threads: main thread only.
class MetadataPanels : public QObject, public InfoShowing, public CodeReplacementsShowing
{
    Q_OBJECT

public:
    // The sheet and the windows the panels act on, each through the part of its owner they
    // need. `gridPicks` takes the grid's own handling of a pick of one cell.
    struct Neighbours
    {
        CullSheet &sheet;
        GridDelegate &gridPicks;
        SheetPictures &pictures;
        CommandTargets &targets;
        CellSelection &selection;
        PanelShowing &panels;
        UserMessages &messages;
        FileBatches &batches;
        CustomSortsEditing &customSorts;
    };
    explicit MetadataPanels(const Neighbours &neighbours);
    // The Info window goes with it: its view calls back into the sheet.
    ~MetadataPanels() override;

    // ---- Panels opened from the sheet (MetadataPanels.cpp) ------------------------------

    // Each shows its panel through showPanel(): an open one comes forward as it was left.
    void showCodeReplacements() override;
    void showSequence();
    void showUserVariables();
    // The two keyword panels float over the sheet; their add action puts the chosen
    // keywords on the operation photos.
    void showKeywords();
    void showStructuredKeywords();
    // The Custom Sorts panel (what showCustomSorts runs); saving goes through
    // customSortsEdited().
    void openCustomSorts();
    // Adds `keywords` (and the Lightroom `hierarchy`) to the photos at `to`, else to the
    // open Info window's form, else to the operation photos: each value joins the list
    // unless held there in any case.
    void addKeywords(const QStringList &keywords, const std::optional<QString> &hierarchy,
                     const std::optional<QList<int>> &to);

    // ---- Info window (MetadataPanels_InfoWindow.cpp) ------------------------------------

    // Opens a fresh "Metadata (IPTC) Info" window, closing the open one: on two or more
    // operation photos from the first, else on the visible photos from the operation
    // photo, the current one or the first. Nothing without a sheet or a visible photo.
    void showInfo() override;
    // The window the last showInfo() opened (kept when closed), or null.
    HostedWindow *infoWindow() const;
    // Before the program quits: an open Info window with unsaved changes asks whether to
    // save them. False when the user cancelled.
    bool mayCloseInfo();
    // The grid follows the photo the Info window shows (`photo` indexes the sheet's
    // photos): selected alone with `select`, and scrolled into view. Nothing in the loupe
    // or when the photo isn't visible.
    void followInfo(int photo, bool select);
    // The upload after an Info save of the photo at that index; the upload sheet installs
    // it. Unset, the Info window offers no upload.
    std::function<void(int photo)> uploadAfterInfoSave;

    // ---- Template windows (MetadataPanels_TemplateWindows.cpp) --------------------------

    // Shows the global template's window, made once: applying puts the template on the
    // operation photos, and its photo values are the first selected photo's.
    void showTemplate();
    // The ingest's own template window (`local`), else the global one.
    void showIngestTemplate(bool local);
    // The template window of `project`, one per project folder.
    void showProjectTemplate(const Project &project);
    // The template windows, made with their actions at the first use.
    TemplateWindows &templateWindows();

    // ---- Applying templates (MetadataPanels_ApplyTemplate.cpp) --------------------------

    // Puts `metadataTemplate` on the photos at `ids`, else the operation photos: each
    // photo's fields with its variables and codes filled in and a sequence number of its
    // own where the fields use "{seqn}" (the stored number moves on by as many), written
    // as one undo step; then its rating, colour class and tag. Reports in a banner, or in
    // an alert listing the photos that could not be written.
    void applyTemplateToPhotos(const MetadataTemplate &metadataTemplate, const std::optional<QList<int>> &ids);
    // Apply Metadata Template: fills the Info window's form while that window is active,
    // else applies the global template to the operation photos.
    void applyTemplateKey();
    // The fields `metadataTemplate` changes on a photo holding `existing`, its variables
    // filled in against `context` (one photo's), which gets `seq`'s text when an applied
    // field uses "{seqn}"; `seq` then moves on by one.
    static QMap<QString, std::optional<QString>> templateChanges(const MetadataTemplate &metadataTemplate,
                                                                 const IPTC::Values &existing,
                                                                 Variables::Context context, SequenceNumber &seq);

private:
    // Either keyword panel: the store's add action aimed at the sheet, then the panel shown
    // and floated.
    void showKeywordPanel(const QString &key, const QString &title, QSize size,
                          const std::function<QWidget *()> &makePanel);
    // A model on `items` from `start`, its actions on the shown sheet (held weakly); the
    // grid follows the photo shown when `selectShown`.
    InfoModel *makeInfoModel(const QList<InfoModel::Item> &items, int start, bool selectShown);
    // The Info window's model while the window is on screen, else null.
    InfoModel *shownInfoModel() const;
    // The values of the first sheet-action photo, else of the current photo; none without.
    std::optional<IPTC::Values> firstSelectedMetadata();

    CullSheet &m_sheet;
    GridDelegate &m_gridPicks;
    SheetPictures &m_pictures;
    CommandTargets &m_targets;
    CellSelection &m_selection;
    PanelShowing &m_panels;
    UserMessages &m_messages;
    FileBatches &m_batches;
    CustomSortsEditing &m_customSorts;
    QPointer<HostedWindow> m_infoWindow;
    std::unique_ptr<TemplateWindows> m_templateWindows;
};
