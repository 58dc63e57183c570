#pragma once

#include "Korvelo/DeliveryWindows/EmailSettings.h"
#include "Korvelo/MainWindow/Seams/Window/EditorApp.h"
#include "Korvelo/MainWindow/Seams/Window/EditorOffers.h"
#include "Korvelo/DeliveryWindows/OutputDelivery.h"
#include "Korvelo/MainWindow/Seams/Window/OutputRuns.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoEditing.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoSharing.h"
#include "Korvelo/DeliveryWindows/StandardDelivery.h"
#include "KorveloCore/Delivery/ToolCancel.h"
#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct MailAccount;
struct UploadConnection;
class QWidget;
class CommandTargets;
class CredentialsModel;
class CullSheet;
class KeyTargets;
class Library;
class PanelShowing;
class ParentWindow;
class SigningCertificate;
class UserMessages;

// What leaves the program from the shown sheet: uploads, shares and e-mails through the
// controller's delivery, photos opened in other applications, the Content Credentials
// panels and metadata snapshots.
//
// Threads: main thread only; renders and sends run on the global pool and report back on
// the main thread while the role lives.
class SheetOutput : public QObject, public PhotoEditing, public PhotoSharing, public OutputRuns, public EditorOffers
{
    Q_OBJECT

public:
    std::function<std::optional<EditorApp>()> preferredEditor;
    // The applications that can open the first operation photo (or the current one), best
    // first, and the preferred editor, for the "Edit in" menus and the Edit item; wired by
    // whoever opens photos in other applications. Unset, no application is listed.
    std::function<QList<EditorApp>()> editorApps;
    // What those answer, or none while unset.
    QList<EditorApp> offeredEditors() const override { return editorApps ? editorApps() : QList<EditorApp>(); }
    std::optional<EditorApp> preferredEditorApp() const override
    {
        return preferredEditor ? preferredEditor() : std::nullopt;
    }
    // Renders, sends and offers what leaves the program (tests put a recording fake in).
    std::shared_ptr<OutputDelivery> delivery = std::make_shared<StandardDelivery>();
    // The program's Content Credentials signing identity. The signing half of the export
    // engine installs it; until then the pane cannot open.
    SigningCertificate *signingCertificate = nullptr;
    // The sheet the photos leave from and the windows that tell about it, each through the
    // part of its owner the output needs. `credentialsPhoto` is the status line's hook that
    // gets the first operation photo's path after every change, which a shown Content
    // Credentials pane follows.
    struct Neighbours
    {
        CullSheet &sheet;
        ParentWindow &window;
        KeyTargets &keys;
        CommandTargets &targets;
        UserMessages &messages;
        PanelShowing &panels;
        std::function<void(const QString &photo)> &credentialsPhoto;
    };
    explicit SheetOutput(const Neighbours &neighbours);
    ~SheetOutput() override;

    // ---- Upload, share and e-mail (SheetOutput_Share.cpp) -------------------------------

    // Upload: `ids`, else the operation photos, handed to presentUpload once the sheet's
    // queued writes have reached their files, with the window to show it on (none: the
    // main window).
    void uploadPhotos(const std::optional<QList<int>> &ids, QWidget *on = nullptr);
    // The upload sheet, whose Upload calls runUpload; set by whoever builds it.
    std::function<void(const QList<int> &photos, QWidget *on)> presentUpload;
    // Share: at most 50 photos (`ids`, else the operation photos) prepared in a new share
    // folder by "shareSize" and "shareQuality" (JPEG, HEIF and videos at full size travel
    // as they are), then offered through delivery. With `social` each photo is cut to the
    // size's frame at the placement of the same position (centred past the list's end)
    // and made exactly that size. What came of it is told through `tell` (none: the main
    // window's banner), so that a window other than the sheet shows it where it was asked.
    void sharePhotos(const std::optional<QList<int>> &ids, const std::optional<SocialCut> &social = std::nullopt,
                     Tell tell = {}) override;
    // The navigator's row a share ends with ("2 photos ready to share", their folder below)
    // offers "Show", which hands sharedTaskKey to showShared().
    static inline const QString sharedTaskKey = QStringLiteral("share");
    // Offers the photos shared last through delivery again, for a desktop whose file
    // manager did not show them the first time; when nothing shows them, a red banner says
    // so, naming their folder.
    void showShared();

    // ---- Social crop (SheetOutput_SocialCrop.cpp) ----------------------------------------

    // Share for Social Media ("shareSize" "social" without explicit photos takes this road
    // too): the operation photos without videos (at most 50) go through the crop sheet,
    // then to sharePhotos cut as confirmed. Beeps without a sheet.
    void shareForSocial();
    // Shows the social crop sheet for `photos`, starting at `size` (else the size used
    // last), with `action` ("Share", "Export") on its confirm button; returns at once.
    // `done` gets the size and one placement per photo, in order, once the sheet has
    // ended, and only when the user confirms.
    void checkSocialCrop(const QList<Photo> &photos, const std::optional<SocialSize> &size, const QString &action,
                         SocialCropDone done) override;
    // E-mail: the photos at `ids` in `library` rendered by `settings` and sent through
    // `account` in messages that fit MailBatches::limit (or one each with `separate`),
    // after the account's secret is found in the keyring; a failed photo sends nothing.
    void sendEmail(const EmailSettings &settings, const QList<int> &ids, const std::shared_ptr<Library> &library,
                   const MailAccount &account);
    // The e-mail dialog's Send or Make Email: through the saved account when the settings
    // say so and one is saved, else as a new message in the desktop's mail app.
    void runEmail(const EmailSettings &settings, const QList<int> &ids,
                  const std::shared_ptr<Library> &library) override;
    // For self-tests that send without a user to answer: set, the e-mail's alerts are not
    // shown but handed over as "alert: title | detail" with `failed` on (every e-mail
    // alert tells of a failure), and a success as "banner: text".
    static inline std::function<void(const QString &outcome, bool failed)> emailTestOutcome;

    // ---- Upload runs (SheetOutput_Upload.cpp) --------------------------------------------

    // Sends the photos at `ids` in `library` to `connection`, on the global pool: JPEGs
    // made by the saved export job (its picture settings, its watermark and its rename
    // template when they are on) or each photo's own files. Names and each level of the
    // connection's folder are filled per photo and cleaned to one name each, so outside
    // text never reaches a path of its own. Every photo a sent file came from is added to
    // "transferredPaths"; the end is a green banner, or an alert with up to eight failures.
    // Its task row, a row of its own, offers Cancel (cancelUpload with the row's key).
    void runUpload(const UploadConnection &connection, bool jpegs, const QList<int> &ids,
                   const std::shared_ptr<Library> &library) override;
    // Ends the upload whose task row has `key` at once; what it left on the server under
    // a hidden name is still removed before its run ends. False for no upload's key.
    bool cancelUpload(const QString &key);
    // Whether an upload is under way, and the Cancel of every one.
    bool uploadRunning() const { return !m_uploads.isEmpty(); }
    void cancelUploads();
    // The Info window's Save, Upload & Next for the photo at `index` of the shown sheet:
    // once the saved values are in its files, to the connection the last upload sheet
    // left chosen, asking nothing; with none there, the upload sheet on `infoWindow`.
    void uploadAfterInfoSave(int index, QWidget *infoWindow);

    // ---- Editing in other applications (SheetOutput_EditIn.cpp) -------------------------

    // Opens the operation photos (with `single` only one: the current photo when among
    // them, else the first) in the application of the desktop entry `app`, which becomes
    // "editorApp", or else in preferredEditor(); with neither, each file opens in its
    // default application. Six photos or more ask first unless "editManyNoAsk" is set.
    // The applications start on a background thread.
    void editPhotos(const std::optional<QString> &app, bool single) override;
    // What editorApps and preferredEditor answer (wired by the constructor): the
    // applications offered for the first operation photo, else the current photo, the
    // preferred editor first, then the desktop's entries for the photo's type in the
    // user's order; and the entry "editorApp" names, while it exists.
    QList<EditorApp> editorChoices() const;
    static std::optional<EditorApp> chosenEditor();

    // ---- Content Credentials panel (SheetOutput_Credentials.cpp) ------------------------

    // Shows the Content Credentials pane beside the photos, checking the first operation
    // photo; beeps with no sheet or no operation photo. While it shows, hides it.
    void showCredentials();
    bool credentialsShown() const;
    // The pane once made; null before.
    QWidget *credentialsPane() const { return m_credentialsPane; }
    // The panel's model, made at the first showing and kept for the run; null before.
    CredentialsModel *credentialsModel() const { return m_credentialsModel.get(); }

    // ---- Content Credentials certificate pane (SheetOutput_CredentialsCertificate.cpp) --

    // Shows the "credentialsCert" pane, which tells which certificate signs exports,
    // saves a signing request and installs the certificate that comes back; an open one
    // only comes forward. Beeps while no signing identity is installed.
    void showCredentialsCertificate();

    // ---- Metadata snapshots (SheetOutput_Snapshots.cpp) ---------------------------------

    // Take Metadata Snapshot: the first operation photo's IPTC values, read once its queued
    // writes have run, become the snapshot, the Info window's clipboard
    // (InfoModel::clipboard()). Nothing happens without a photo.
    void takeSnapshot();
    // Paste Metadata Snapshot: every field of the snapshot is written into each operation
    // photo; fields the snapshot lacks stay as they are.
    void pasteSnapshot();

private:
    QWidget *makeCredentialsPane();
    // The end of the e-mail whose row is `key`: an alert with `error` (saying how many of
    // the messages went), else the done row under the same key and a green banner naming
    // the recipients.
    void emailSent(const QString &key, int sent, int messages, const std::optional<QString> &error, qsizetype photos,
                   const QStringList &recipients);
    // The end of the upload with the task row `key` to the connection named `connection`:
    // the sheet shows the new transferred marks; a cancelled one says so in a banner,
    // else an alert tells the failures, or a green banner the success.
    void uploadEnded(const QString &key, const QString &connection, const QStringList &failures, qsizetype photos);
    // Opens the new messages of the mail-app route with `files` attached: one, or one per
    // photo with `separate`. A desktop with no mail app shows a red banner.
    void compose(const EmailSettings &settings, const QList<Variables::Context> &contexts, const QStringList &files);
    // An e-mail's alert, or its text to emailTestOutcome while that is set.
    void emailAlert(const QString &title, const QString &detail);
    // Shows the run's task row `key`, titled `title`, at a fraction done; callable from any
    // thread, it reaches the navigator on the main thread while the role lives.
    std::function<void(double fraction)> taskProgress(const QString &key, const QString &title);
    // Ends a share of `files` with the navigator's row that offers "Show".
    void offerShared(const QStringList &files);

    CullSheet &m_sheet;
    ParentWindow &m_window;
    KeyTargets &m_keys;
    CommandTargets &m_targets;
    UserMessages &m_messages;
    PanelShowing &m_panels;
    std::function<void(const QString &photo)> &m_credentialsPhoto;
    std::unique_ptr<CredentialsModel> m_credentialsModel;
    QHash<QString, ToolCancel> m_uploads; // by task row key, while each runs
    QPointer<QWidget> m_credentialsPane;
    QStringList m_shared; // the files of the last share, which its row's "Show" offers
};
