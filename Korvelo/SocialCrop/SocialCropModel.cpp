/*
 * Holds the state the crop sheet edits and reports changes to it through one signal, changed, on
 * which the widgets redraw themselves. Placements are kept by photo index in a list as long as the
 * photos, while the pictures sit in a hash that fills as a pool job delivers them. That job works
 * on its own copy of the photos and hands results back through the main thread's event loop, so
 * the hash needs no lock.
 */
#include "Korvelo/SocialCrop/SocialCropModel.h"

#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/Exporter.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <exception>

namespace {

const QString lastSizeKey = QStringLiteral("socialSizeLast");

SocialSize startingSize(const QList<SocialSize> &sizes, const std::optional<SocialSize> &given)
{
    // A given size with no saved one of its name is used as it is, so the model's size need not be
    // among the sizes offered.
    if (given)
        return SocialSize::current(given->name).value_or(*given);
    if (const std::optional<QString> last = Defaults::standard().stringValue(lastSizeKey))
        if (const std::optional<SocialSize> named = SocialSize::current(*last))
            return *named;
    // Reached without a given size and without a remembered one that still exists; the list must
    // not be empty here.
    return sizes.first();
}

// The whole photo, its longer side at most pictureEdge, a RAW shown by its own preview.
ExportSettings pictureSettings()
{
    ExportSettings settings;
    settings.scaling = ExportSettings::Scaling::Fit;
    settings.fitBox = SocialCropModel::pictureEdge;
    settings.rawSource = ExportSettings::RawSource::Embedded;
    return settings;
}

} // namespace

// The initialisers rely on the declaration order of the members: m_sizes is read to find m_size,
// and m_placements takes its length from m_photos, since the parameter has been moved from.
SocialCropModel::SocialCropModel(QList<Photo> photos, const std::optional<SocialSize> &size)
    : m_photos(std::move(photos))
    , m_sizes(SocialSize::saved())
    , m_size(startingSize(m_sizes, size))
    , m_placements(m_photos.size(), FramePlacement::centre())
{
    load();
}

void SocialCropModel::chooseSize(const QString &name)
{
    const auto chosen = std::find_if(m_sizes.cbegin(), m_sizes.cend(),
                                     [&name](const SocialSize &size) { return size.name == name; });
    if (chosen == m_sizes.cend())
        return;
    m_size = *chosen;
    Defaults::standard().setValue(lastSizeKey, name);
    emit changed();
}

FramePlacement SocialCropModel::placement() const
{
    return m_current >= 0 && m_current < m_placements.size() ? m_placements[m_current] : FramePlacement::centre();
}

void SocialCropModel::setPlacement(const FramePlacement &placement)
{
    if (m_current < 0 || m_current >= m_placements.size() || m_placements[m_current] == placement)
        return;
    m_placements[m_current] = placement;
    emit changed();
}

void SocialCropModel::useForAll()
{
    // placement() returns a copy, so the fill does not read from an element it is overwriting.
    m_placements.fill(placement());
    emit changed();
}

void SocialCropModel::step(int by)
{
    setCurrent(m_current + by);
}

void SocialCropModel::setCurrent(int index)
{
    // The inner max keeps the upper bound at 0 without photos, as std::clamp needs a range that is
    // not reversed. With three photos, index 3 becomes 2, and stepping on from the last one emits
    // nothing.
    const int bounded = std::clamp(index, 0, std::max(int(m_photos.size()) - 1, 0));
    if (bounded == m_current)
        return;
    m_current = bounded;
    emit changed();
}

std::optional<QImage> SocialCropModel::picture(int index) const
{
    const auto found = m_pictures.constFind(index);
    if (found == m_pictures.cend())
        return std::nullopt;
    return *found;
}

void SocialCropModel::load()
{
    if (m_photos.isEmpty())
        return;
    QList<int> order{m_current};
    for (int index = 0; index < m_photos.size(); ++index)
        if (index != m_current)
            order.append(index);
    const QPointer<SocialCropModel> self(this);
    QThreadPool::globalInstance()->start([self, photos = m_photos, order] {
        const ExportSettings settings = pictureSettings();
        for (int index : order) {
            QImage picture;
            try {
                picture = Exporter::render(photos[index], settings, std::nullopt);
            } catch (const std::exception &) {
                // Not renderable: the sheet keeps its progress indicator for this photo.
                continue;
            }
            // The job only carries the QPointer along; it is tested and used on the main thread,
            // where the model also lives, so the model cannot go away between the test and the
            // insert. The application object is the receiver because it does not depend on the
            // sheet being open.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, index, picture] {
                    if (!self)
                        return;
                    self->m_pictures.insert(index, picture);
                    emit self->changed();
                },
                Qt::QueuedConnection);
        }
    });
}
