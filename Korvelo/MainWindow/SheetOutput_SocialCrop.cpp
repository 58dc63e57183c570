/*
 * Narrows the target photos to those that can be shared and has their crop checked in a sheet
 * before sharing starts. The path runs from the selection through checkSocialCrop() to a done
 * callback, which carries the chosen size and placements to sharePhotos() on a later turn of the
 * event loop.
 */
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropView.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace {

const QSize socialCropSize(980, 760);
// More photos than this are never cut for sharing at once.
constexpr qsizetype socialShareLimit = 50;

} // namespace

void SheetOutput::shareForSocial()
{
    const std::shared_ptr<Library> &library = m_sheet.library();
    if (!library) {
        Beep::sound();
        return;
    }
    // Both lists grow together, so kept[i] is the library index of photos[i]. Three photos and one
    // video give two lists of three.
    QList<int> kept;
    QList<Photo> photos;
    for (int index : m_targets.opPhotos())
        if (const Photo &photo = library->photos().at(index); !photo.isVideo()) {
            kept.append(index);
            photos.append(photo);
        }
    // Also reached when the selection holds nothing but videos.
    if (kept.isEmpty()) {
        m_messages.showBanner(QStringLiteral("Select the photos to share first."), false, false);
        return;
    }
    // Counted after the videos are dropped: 50 photos and 10 videos pass, 51 photos do not.
    if (kept.size() > socialShareLimit) {
        m_messages.showBanner(
            QStringLiteral("Share up to %1 photos at a time (%2 are selected).").arg(socialShareLimit).arg(kept.size()),
            false, false);
        return;
    }
    // Turns null if this object is destroyed while the sheet is open or the timer is pending; it
    // is tested when the timer fires.
    const QPointer<SheetOutput> self(this);
    checkSocialCrop(photos, std::nullopt, QStringLiteral("Share"),
                    [self, kept](const SocialSize &size, const QList<FramePlacement> &placements) {
                        // The sheet has ended; the sharing starts on the next turn.
                        QTimer::singleShot(0, [self, kept, size, placements] {
                            if (self)
                                self->sharePhotos(kept, SheetOutput::SocialCut{size, placements});
                        });
                    });
}

void SheetOutput::checkSocialCrop(const QList<Photo> &photos, const std::optional<SocialSize> &size,
                                  const QString &action, SocialCropDone done)
{
    QWidget *parent =
        m_keys.previewKey() ? static_cast<QWidget *>(m_sheet.preview()) : m_window.window();
    // The view builder below holds a share of the model, so the model outlives this call.
    auto model = std::make_shared<SocialCropModel>(photos, size);
    Sheet::present(parent, QStringLiteral("Check the Crop"), socialCropSize, false,
                   [model, action, done = std::move(done)](Sheet::Close close) {
                       return new SocialCropView(model, action, std::move(close), done);
                   });
}
