/*
 * Sends photos out of the program: to the upload window, to the desktop's share, and by email
 * through a saved account or the desktop's composer. Sharing and emailing follow one path: the
 * main thread checks the request, gathers photos and their metadata into lists and shows a task
 * row; a pool thread renders the copies; onMain then brings the outcome back to end the row and
 * tell the user. The lists of photos, contexts and attachments are matched by position, so their
 * order must stay the same throughout. The key made for a run ties its progress and its end to one
 * row.
 */
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/DeliveryWindows/MailBatches.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/DeliveryWindows/SendFolder.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>

#include <exception>

namespace {

// More photos than this are never prepared for sharing at once.
constexpr qsizetype shareLimit = 50;

TaskRow workingRow(const QString &key, const QString &title, double fraction)
{
    return TaskRow{.title = title, .fraction = fraction, .showsBar = true, .key = key};
}

// Shows how far a task has come in the navigator's task row; called from any thread.
using Progress = std::function<void(double fraction)>;

// Runs `step` on the main thread while the role lives.
void onMain(const QPointer<SheetOutput> &self, std::function<void(SheetOutput &)> step)
{
    // Queued, so the step runs later from the main event loop, even when posted from the main
    // thread. Steps posted by one worker keep their order, which is why a run's endTask comes
    // after its last progress. The role is tested inside the step because it may go while the step
    // waits.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, step = std::move(step)] {
            if (self)
                step(*self);
        },
        Qt::QueuedConnection);
}

// The long edge of shared photos by "shareSize"; none keeps their full size.
std::optional<int> shareEdge(const QString &size)
{
    if (size == QLatin1String("full"))
        return std::nullopt;
    // Anything but "full" and "large" gives 3000: "phone", an unknown value, and also "social"
    // when a caller brings its own photos.
    return size == QLatin1String("large") ? 6000 : 3000;
}

// Whether a photo is shared as its own file rather than rendered.
bool sharedAsItIs(const Photo &photo, bool fullSize)
{
    // Videos go as they are at any size. A still does so only at full size and with one of these
    // suffixes; "IMG.JPG" matches because the suffix is lowered first, while a PNG or a raw file
    // is rendered.
    static const QStringList asTheyAre{"jpg", "jpeg", "heic", "heif"};
    return photo.isVideo()
        || (fullSize && !photo.isRAW() && asTheyAre.contains(QFileInfo(photo.url()).suffix().toLower()));
}

// The photos' files ready to share, and the names of those that could not be prepared.
struct SharePrepared
{
    QStringList files;
    QStringList failed;
};

// Writes one photo's share copy at `target`: cut to the social size when there is one,
// else fitted within the long edge of "shareSize".
void renderShared(OutputDelivery &delivery, const Photo &photo, const std::optional<SheetOutput::SocialCut> &social,
                  qsizetype at, const QString &size, double quality, const IPTC::Values &iptc, const QString &target)
{
    // The placements may be fewer than the photos: with two placements for three photos, the third
    // is centred.
    if (social)
        delivery.renderSocialJpeg(photo, social->first,
                                  at < social->second.size() ? social->second[at] : FramePlacement::centre(), quality,
                                  iptc, target);
    else
        delivery.renderJpeg(photo, shareEdge(size), quality, {}, iptc, target);
}

// Runs on a pool thread. A photo that fails is noted by name and the others go on, so the result
// can hold both files and failures. `iptc` needs an entry for each photo, at the same position.
SharePrepared prepareShare(OutputDelivery &delivery, const QList<Photo> &photos, const QList<IPTC::Values> &iptc,
                           const std::optional<SheetOutput::SocialCut> &social, const Progress &progress)
{
    const QString size = Defaults::standard().stringValue(QStringLiteral("shareSize")).value_or(QStringLiteral("phone"));
    const double quality = Defaults::standard().doubleValue(QStringLiteral("shareQuality")).value_or(0.9);
    // A missing folder doesn't end the run here: photos shared as their own files need none and
    // still go through.
    std::optional<SendFolder> folder = SendFolder::make(QStringLiteral("Korvelo Share "));
    SharePrepared prepared;
    for (qsizetype at = 0; at < photos.size(); ++at) {
        const Photo &photo = photos[at];
        // A social cut rules out the original even at "full", since the still has to be cropped;
        // videos pass regardless.
        if (sharedAsItIs(photo, !social && !shareEdge(size))) {
            prepared.files.append(photo.url());
        } else {
            try {
                // Caught just below, so a missing folder counts against this photo like a failed
                // render.
                if (!folder)
                    throw std::runtime_error("no folder to prepare it in");
                // completeBaseName drops only the last suffix: "trip.day1.nef" gives "trip.day1".
                const QString target = folder->jpegFor(QFileInfo(photo.url()).completeBaseName());
                renderShared(delivery, photo, social, at, size, quality, iptc[at], target);
                prepared.files.append(target);
            } catch (const std::exception &) {
                prepared.failed.append(photo.name());
            }
        }
        // Failed photos count as done too, so the bar reaches its end: four photos give 0.25, 0.5,
        // 0.75 and 1.
        progress(double(at + 1) / double(photos.size()));
    }
    return prepared;
}

// Every folder the files lie in, named in full: "/tmp/Korvelo Share 1, /photos".
QString foldersOf(const QStringList &files)
{
    // Folders keep the order in which they first appear, and each is named once, as originals and
    // rendered copies may lie apart.
    QStringList folders;
    for (const QString &file : files)
        if (const QString folder = QFileInfo(file).absolutePath(); !folders.contains(folder))
            folders.append(folder);
    return folders.join(QStringLiteral(", "));
}

// "2 photos ready to share".
QString readyToShare(const QStringList &files)
{
    return FolderChanges::counted(files.size(), QStringLiteral("photo")) + QStringLiteral(" ready to share");
}

struct Attachment
{
    QString path;
    // Bytes of the rendered file, read after it is written; messageGroups fills the messages by
    // it.
    qint64 size = 0;
};

// The design of the last export started, whether or not that export drew it, when the
// settings ask for a watermark.
std::optional<Watermark> emailWatermark(const EmailSettings &settings)
{
    // Both email paths call this before their worker starts, so an export started meanwhile
    // doesn't change the design halfway through a run.
    return settings.watermark ? std::optional(ExportJob::saved().watermark) : std::nullopt;
}

// Renders each photo into `folder`, `watermark` (when given) with its text filled for the
// photo; the text of the first failure, or none.
std::optional<QString> prepareAttachments(OutputDelivery &delivery, const EmailSettings &settings,
                                          const std::optional<Watermark> &watermark, const QList<Photo> &photos,
                                          const QList<Variables::Context> &contexts, SendFolder &folder,
                                          QList<Attachment> &attachments, const Progress &progress)
{
    for (qsizetype at = 0; at < photos.size(); ++at) {
        const QString target = folder.jpegFor(QFileInfo(photos[at].url()).completeBaseName());
        // A fresh copy for each photo: evaluating replaces the text, and the next photo needs the
        // unfilled pattern again.
        std::optional<Watermark> filled = watermark;
        if (filled)
            filled->text = Variables::evaluate(filled->text, contexts[at]);
        try {
            delivery.renderJpeg(photos[at], settings.longEdge, settings.quality, filled, contexts[at].iptc, target);
        } catch (const std::exception &error) {
            // One failure ends the preparing, unlike in prepareShare, so no email goes out with a
            // photo missing. Attachments made before it stay in the list, and both callers leave
            // them unused.
            return photos[at].name() + QStringLiteral(" couldn't be prepared: ") + QString::fromUtf8(error.what());
        }
        attachments.append({target, QFileInfo(target).size()});
        // Preparing fills the first half of the bar, and sendMessages goes on from there: with
        // four photos the steps are 0.125, 0.25, 0.375 and 0.5.
        progress((double(at + 1) / 2) / double(photos.size()));
    }
    return std::nullopt;
}

// The attachments of each message, by position: one photo each, or batches under the limit.
QList<QList<int>> messageGroups(const QList<Attachment> &attachments, bool separate)
{
    // Three photos sent separately give the groups 0, 1 and 2, each alone, whatever their sizes.
    if (separate) {
        QList<QList<int>> groups;
        for (int at = 0; at < attachments.size(); ++at)
            groups.append(QList<int>{at});
        return groups;
    }
    QList<qint64> sizes;
    for (const Attachment &attachment : attachments)
        sizes.append(attachment.size);
    return MailBatches::batches(sizes, MailBatches::limit);
}

// How far a sending came: `sent` counts the messages delivered, `messages` those planned. With an
// error, emailSent turns them into a line such as "Sent 2 of 5 emails".
struct Sending
{
    int sent = 0;
    int messages = 0;
    std::optional<QString> error;
};

// Delivers the groups one after the other on the worker thread and stops at the first that fails.
// Needs at least one context, and one for each attachment when they are sent separately.
Sending sendMessages(OutputDelivery &delivery, const EmailSettings &settings, const MailAccount &account,
                     const QStringList &recipients, const QList<Variables::Context> &contexts,
                     const QList<Attachment> &attachments, const Progress &progress)
{
    const QList<QList<int>> groups = messageGroups(attachments, settings.separate);
    Sending sending;
    sending.messages = int(groups.size());
    // The error is tested before each message: a failure at the third of five leaves `sent` at 2
    // and the last two untried.
    for (int k = 0; k < groups.size() && !sending.error; ++k) {
        // A separate message takes the words of its own photo; batches share those of the first
        // photo, so their texts agree.
        const Variables::Context &context = contexts[settings.separate ? groups[k].first() : 0];
        // Subject and body are filled anew for each message, and a new UUID gives each its own
        // identifier.
        OutputDelivery::Mail mail{account.address, recipients, Variables::evaluate(settings.subject, context, QString()),
                                  Variables::evaluate(settings.body, context, QString()), {},
                                  QStringLiteral("KV-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
        // Tells the parts of a split email apart, as in " (2 of 3)". A single message and separate
        // ones keep the plain subject.
        if (!settings.separate && groups.size() > 1)
            mail.subject += QStringLiteral(" (%1 of %2)").arg(k + 1).arg(groups.size());
        for (int at : groups[k])
            mail.attachments.append(attachments[at].path);
        try {
            delivery.deliver(account, mail);
            ++sending.sent;
        } catch (const std::exception &error) {
            sending.error = QString::fromUtf8(error.what());
        }
        // Counts on from the half that preparing reached: two messages give 0.75 and 1.
        progress(0.5 + (double(k + 1) / 2) / double(groups.size()));
    }
    return sending;
}

// What the desktop's composer (xdg-email) is given for one new message: recipients split
// at commas and semicolons, subject and body already expanded, the pictures attached. Each
// recipient goes as the value of "--to", so typed text beginning with "-" is only ever an
// address, never an option of the tool; an empty subject or body is left out, which the
// tool would refuse.
QStringList composeArguments(const QString &to, const QString &subject, const QString &body, const QStringList &files)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // Doubled or trailing separators leave empty pieces, which are dropped; blanks around an
    // address are trimmed.
    for (const QString &piece : to.split(QRegularExpression(QStringLiteral("[,;]"))))
        if (const QString recipient = piece.trimmed(); !recipient.isEmpty())
            arguments << QStringLiteral("--to") << recipient;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString &file : files)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

} // namespace

void SheetOutput::uploadPhotos(const std::optional<QList<int>> &ids, QWidget *on)
{
    if (!m_sheet.library())
        return;
    // A list given by the caller replaces the selection, even when it is empty: that ends in the
    // banner too.
    const QList<int> photos = ids ? *ids : m_targets.opPhotos();
    if (photos.isEmpty()) {
        Beep::sound();
        m_messages.showBanner(QStringLiteral("Select the photos to upload."), false, false);
        return;
    }
    // Uploaded files carry the metadata typed just before.
    m_sheet.library()->waitForWrites();
    if (presentUpload)
        presentUpload(photos, on);
}

// Checks the request, then prepares the files on a pool thread and hands them to the desktop from
// the main thread. Messages go through `tell`, or to the window's banner when the caller gives
// none.
void SheetOutput::sharePhotos(const std::optional<QList<int>> &ids, const std::optional<SocialCut> &social, Tell tell)
{
    if (!m_sheet.library()) {
        Beep::sound();
        return;
    }
    // Only a call with neither photos nor a cut is sent on to the social flow. A call that brings
    // either stays here, whatever the setting says.
    if (!ids && !social
        && Defaults::standard().stringValue(QStringLiteral("shareSize")) == QStringLiteral("social")) {
        shareForSocial();
        return;
    }
    // This default may be called long after sharePhotos has returned, so it holds the role weakly.
    if (!tell) {
        const QPointer<SheetOutput> self(this);
        tell = [self](const QString &message, bool good, bool info) {
            if (self)
                self->m_messages.showBanner(message, good, info);
        };
    }
    const QList<int> positions = ids ? *ids : m_targets.opPhotos();
    if (positions.isEmpty()) {
        tell(QStringLiteral("Select the photos to share first."), false, false);
        return;
    }
    // Fifty photos pass, fifty-one are refused as a whole rather than cut down to the limit.
    if (positions.size() > shareLimit) {
        tell(QStringLiteral("Share up to %1 photos at a time (%2 are selected).").arg(shareLimit).arg(positions.size()),
             false, false);
        return;
    }
    QList<Photo> photos;
    QList<IPTC::Values> iptc;
    // Taken for the same positions, in the same order, as the photos below: prepareShare pairs the
    // two lists by index.
    for (const Variables::Context &context : m_targets.contexts(positions))
        iptc.append(context.iptc);
    for (int position : positions)
        photos.append(m_sheet.library()->photos().at(position));
    const QString title = QStringLiteral("Preparing ") + FolderChanges::counted(photos.size(), QStringLiteral("photo"))
        + QStringLiteral(" to share");
    const QString key = TaskRow::runKey(QStringLiteral("share"));
    m_sheet.views().navigator->showTask(workingRow(key, title, 0));
    const QPointer<SheetOutput> self(this);
    // `delivery` is copied into the closure, so the worker doesn't reach through a role that may
    // be gone. taskProgress is called here, on the main thread; only the function it returns goes
    // to the worker.
    QThreadPool::globalInstance()->start([self, key, delivery = delivery, photos, iptc, social, tell,
                                          progress = taskProgress(key, title)] {
        const SharePrepared prepared = prepareShare(*delivery, photos, iptc, social, progress);
        onMain(self, [key, prepared, delivery, tell](SheetOutput &output) {
            output.m_sheet.views().navigator->endTask(key);
            // One failed photo is called by its name, several by their number. The files that did
            // succeed are still offered afterwards.
            if (!prepared.failed.isEmpty())
                tell((prepared.failed.size() == 1 ? prepared.failed.first()
                                                  : QStringLiteral("%1 photos").arg(prepared.failed.size()))
                         + QStringLiteral(" couldn't be prepared to share."),
                     false, false);
            // With nothing prepared the failure has just been told, and an empty list must not
            // replace the last share's row.
            if (prepared.files.isEmpty())
                return;
            // A desktop without a file manager shows nothing: the folder named here is
            // where the photographer finds the files either way. Told first: asking a
            // file manager that never answers takes a while.
            if (prepared.failed.isEmpty())
                tell(readyToShare(prepared.files) + QStringLiteral(" in ") + foldersOf(prepared.files) + QLatin1Char('.'),
                     false, true);
            // Put up before the desktop is asked, so the row with "Show" is there even if that
            // call takes long.
            output.offerShared(prepared.files);
            // What a desktop that shows nothing says is not told here: the banner names
            // the folder, and the row's "Show" asks again and tells it.
            delivery->share(prepared.files);
        });
    });
}

// Sends through the given account from a worker thread, while emailSent reports the outcome on the
// main thread. The sign-in is checked first, so a missing one is told before time goes into
// rendering.
void SheetOutput::sendEmail(const EmailSettings &settings, const QList<int> &ids, const std::shared_ptr<Library> &library,
                            const MailAccount &account)
{
    const QString notSent = QStringLiteral("The email wasn't sent");
    // Only Gmail with Google sign-in needs a refresh token. Other accounts, Gmail without that
    // sign-in included, need an app password; an empty stored value counts as none.
    if (account.provider == MailAccount::Provider::gmail && account.googleSignIn.value_or(false)) {
        if (delivery->googleRefreshToken(account.address).value_or(QString()).isEmpty()) {
            emailAlert(notSent,
                       QStringLiteral("Sign in with Google again: File › Send Photos via Email › Edit… › Sign in with Google."));
            return;
        }
    } else if (delivery->appPassword(account.address).value_or(QString()).isEmpty()) {
        emailAlert(notSent, account.address
                                + QStringLiteral(" has no app password saved on this computer. Add it in File › Send "
                                                 "Photos via Email › Edit…, then send again."));
        return;
    }
    QList<Photo> photos;
    for (int position : ids)
        photos.append(library->photos().at(position));
    // One context for each id, in the order of `ids`: the worker looks them up by the photo's
    // position.
    const QList<Variables::Context> photoContexts = SheetTargets::contexts(*library, ids);
    const QString title = QStringLiteral("Emailing ") + FolderChanges::counted(photos.size(), QStringLiteral("photo"));
    const QString key = TaskRow::runKey(QStringLiteral("email"));
    m_sheet.views().navigator->showTask(workingRow(key, title, 0));
    const QPointer<SheetOutput> self(this);
    const QStringList recipients = MailBatches::recipients(settings.to);
    const std::optional<Watermark> watermark = emailWatermark(settings);
    // Without its own capture, `delivery` would be reached through `this`, which may be gone
    // before the worker ends.
    QThreadPool::globalInstance()->start([=, delivery = delivery, progress = taskProgress(key, title)] {
        Sending sending;
        if (std::optional<SendFolder> folder = SendFolder::make(QStringLiteral("Korvelo Email "))) {
            QList<Attachment> attachments;
            sending.error = prepareAttachments(*delivery, settings, watermark, photos, photoContexts, *folder,
                                               attachments, progress);
            // Sending starts only when every photo was prepared. After a failure `sent` and
            // `messages` stay 0, so emailSent says that nothing was sent.
            if (!sending.error)
                sending = sendMessages(*delivery, settings, account, recipients, photoContexts, attachments, progress);
            // Messages name their attachments by path, so the folder must last until sendMessages
            // returns. It goes after a failure as well.
            folder->remove();
        } else {
            sending.error = QStringLiteral("No folder could be made for the attachments.");
        }
        onMain(self, [=](SheetOutput &output) {
            output.emailSent(key, sending.sent, sending.messages, sending.error, photos.size(), recipients);
        });
    });
}

void SheetOutput::runEmail(const EmailSettings &settings, const QList<int> &ids, const std::shared_ptr<Library> &library)
{
    // Without a saved account the setting can't be followed, and the email goes to the desktop's
    // composer instead.
    if (settings.fromAccount) {
        if (const std::optional<MailAccount> account = MailAccount::saved())
            return sendEmail(settings, ids, library, *account);
    }
    QList<Photo> photos;
    for (int position : ids)
        photos.append(library->photos().at(position));
    const QList<Variables::Context> photoContexts = SheetTargets::contexts(*library, ids);
    const QString title = QStringLiteral("Preparing ") + FolderChanges::counted(photos.size(), QStringLiteral("photo"))
        + QStringLiteral(" to email");
    const QString key = TaskRow::runKey(QStringLiteral("compose"));
    m_sheet.views().navigator->showTask(workingRow(key, title, 0));
    const QPointer<SheetOutput> self(this);
    const std::optional<Watermark> watermark = emailWatermark(settings);
    // prepareAttachments reports only up to one half, leaving the rest to a sending that doesn't
    // happen here. The fraction is therefore doubled, so that its last step, 0.5, fills the bar.
    QThreadPool::globalInstance()->start([=, delivery = delivery, progress = taskProgress(key, title)] {
        QList<Attachment> attachments;
        // Stands unless a folder is made; prepareAttachments then replaces it with its own failure
        // or with none.
        std::optional<QString> error = QStringLiteral("No folder could be made for the attachments.");
        // Kept: the mail app attaches the files from there after this run has ended.
        if (std::optional<SendFolder> folder = SendFolder::make(QStringLiteral("Korvelo Email ")))
            error = prepareAttachments(*delivery, settings, watermark, photos, photoContexts, *folder, attachments,
                                       [&](double fraction) { progress(fraction * 2); });
        onMain(self, [=](SheetOutput &output) {
            output.m_sheet.views().navigator->endTask(key);
            if (error) {
                output.emailAlert(QStringLiteral("The email wasn't made"), *error);
                return;
            }
            QStringList files;
            for (const Attachment &attachment : attachments)
                files.append(attachment.path);
            output.compose(settings, photoContexts, files);
        });
    });
}

// Starts one xdg-email process for each message without waiting for it; the answers arrive later
// as signals. `contexts` needs an entry for each message, and separate messages need files in the
// same order.
void SheetOutput::compose(const EmailSettings &settings, const QList<Variables::Context> &contexts,
                          const QStringList &files)
{
    // One message for each photo, or one for all of them in the first photo's words.
    const qsizetype messages = settings.separate ? files.size() : qsizetype(1);
    for (qsizetype at = 0; at < messages; ++at) {
        const Variables::Context &context = contexts.at(at);
        auto *composer = new QProcess(this);
        // The composer is this role's child: its answers come only while the role lives.
        const auto failed = [this, composer](bool noComposer) {
            composer->deleteLater();
            m_messages.showBanner(noComposer ? QStringLiteral("No email app is set up on this computer.")
                                             : QStringLiteral("The email app couldn't open the message: ")
                                          + QString::fromLocal8Bit(composer->readAllStandardError()).trimmed(),
                                  false, false);
        };
        // Only a failed start is handled here, because `finished` doesn't follow it. A crash emits
        // both signals, and telling it here as well would show two banners and use a composer
        // already being deleted.
        connect(composer, &QProcess::errorOccurred, this, [composer, failed](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                failed(true);
        });
        connect(composer, &QProcess::finished, this, [composer, failed](int status, QProcess::ExitStatus how) {
            // 3: the tool found no way to open a message on this desktop.
            if (how == QProcess::NormalExit && status == 0)
                composer->deleteLater();
            else
                failed(how == QProcess::NormalExit && status == 3);
        });
        // A separate message gets only its own file: at position 1 of three files, mid(1, 1) gives
        // the second alone.
        composer->start(QStringLiteral("xdg-email"),
                        composeArguments(settings.to, Variables::evaluate(settings.subject, context, QString()),
                                         Variables::evaluate(settings.body, context, QString()),
                                         settings.separate ? files.mid(at, 1) : files));
    }
}

// Closes the run on the main thread. An error becomes an alert that says how many messages went
// out before it; success leaves a finished row and a banner.
void SheetOutput::emailSent(const QString &key, int sent, int messages, const std::optional<QString> &error,
                            qsizetype photos, const QStringList &recipients)
{
    // Ended in either case, so no half-filled bar stays behind an error. Success shows a row again
    // under the same key.
    m_sheet.views().navigator->endTask(key);
    if (error) {
        emailAlert(sent > 0 ? QStringLiteral("Sent %1 of %2 emails").arg(sent).arg(messages)
                            : QStringLiteral("The email wasn't sent"),
                   *error);
        return;
    }
    // A single recipient is named, several are counted: "Emailed 3 photos to 2 people".
    const QString emailed = QStringLiteral("Emailed ") + FolderChanges::counted(photos, QStringLiteral("photo"))
        + QStringLiteral(" to ")
        + (recipients.size() == 1 ? recipients.first() : QStringLiteral("%1 people").arg(recipients.size()));
    const QString sentAt = QStringLiteral("sent ") + DateText::hourAndMinute(QDateTime::currentDateTime());
    m_sheet.views().navigator->showTask(TaskRow{.title = emailed,
                                                .fraction = 1,
                                                .detail = messages >= 2 ? QStringLiteral("%1 emails · ").arg(messages) + sentAt
                                                                        : sentAt,
                                                .key = key,
                                                .state = TaskRow::State::Done});
    const QString banner = messages >= 2 ? emailed + QStringLiteral(" in %1 emails").arg(messages) : emailed;
    m_messages.showBanner(banner, true, false);
    // Hears the same words as the banner, with false to mark that it is no alert.
    if (emailTestOutcome)
        emailTestOutcome(QStringLiteral("banner: ") + banner, false);
}

void SheetOutput::emailAlert(const QString &title, const QString &detail)
{
    // Takes the place of the alert, so a run with this hook set doesn't wait for someone to press
    // OK.
    if (emailTestOutcome)
        emailTestOutcome(QStringLiteral("alert: ") + title + QStringLiteral(" | ") + detail, true);
    else
        m_messages.runAlert({.message = title, .informative = detail, .buttons = {QStringLiteral("OK")}, .checkBox = {}});
}

void SheetOutput::offerShared(const QStringList &files)
{
    // Replaced by each share, as is the row below with its fixed key, so "Show" opens the files
    // that the row names.
    m_shared = files;
    m_sheet.views().navigator->showTask(TaskRow{.title = readyToShare(files),
                                                .fraction = 1,
                                                .detail = foldersOf(files),
                                                .key = sharedTaskKey,
                                                .state = TaskRow::State::Done,
                                                .action = QStringLiteral("Show")});
}

void SheetOutput::showShared()
{
    if (m_shared.isEmpty())
        return;
    // Here the user asked to see the files, so a desktop that can't show them is told, unlike
    // right after sharing.
    if (const std::optional<QString> unshown = delivery->share(m_shared))
        m_messages.showBanner(*unshown, false, false);
}

// The returned function may be called from the worker: it holds only a weak pointer and two
// strings, and leaves the row to the main thread. A call after the role has gone does nothing.
std::function<void(double fraction)> SheetOutput::taskProgress(const QString &key, const QString &title)
{
    const QPointer<SheetOutput> self(this);
    return [self, key, title](double fraction) {
        onMain(self, [key, title, fraction](SheetOutput &output) {
            output.m_sheet.views().navigator->showTask(workingRow(key, title, fraction));
        });
    };
}
