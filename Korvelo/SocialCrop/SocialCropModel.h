#pragma once

#include "KorveloCore/Export/SocialSize.h"
#include "KorveloCore/Photos/Photo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>

#include <optional>

// What the social crop sheet edits: the photos, the size they are cut to and one frame
// placement per photo, the photo being edited, and the pictures rendered for it. Nothing
// here touches the photos themselves; the placements live as long as the sheet.
//
// Threads: main thread only. The pictures are rendered one at a time on the global pool,
// the current photo first, and each reaches the model on the main thread while it lives;
// closing the sheet lets that work finish and drops its results.
class SocialCropModel : public QObject
{
    Q_OBJECT

public:
    // Starts with `size` (its saved twin of the same name when there is one), else the
    // size "socialSizeLast" names, else the first saved size; every frame centred.
    SocialCropModel(QList<Photo> photos, const std::optional<SocialSize> &size);

    const QList<Photo> &photos() const { return m_photos; }
    // The saved sizes as they were when the sheet opened.
    const QList<SocialSize> &sizes() const { return m_sizes; }

    const SocialSize &size() const { return m_size; }
    // The first offered size called `name` becomes the size and is remembered as
    // "socialSizeLast"; placements stay, being relative. Nothing happens for an unknown name.
    void chooseSize(const QString &name);

    const QList<FramePlacement> &placements() const { return m_placements; }
    // The current photo's placement (centred when there is no current photo).
    FramePlacement placement() const;
    void setPlacement(const FramePlacement &placement);
    // Every photo gets the current photo's placement.
    void useForAll();

    int current() const { return m_current; }
    // Moves `by` photos, staying within the photos.
    void step(int by);
    void setCurrent(int index);

    // The picture rendered for the photo at `index`, or none while it loads or when it
    // could not be rendered.
    std::optional<QImage> picture(int index) const;

    // The longest side of the rendered pictures.
    static constexpr int pictureEdge = 1400;

signals:
    // Anything the sheet shows changed: size, placements, current photo or a picture.
    void changed();

private:
    void load();

    QList<Photo> m_photos;
    QList<SocialSize> m_sizes;
    SocialSize m_size;
    QList<FramePlacement> m_placements;
    int m_current = 0;
    QHash<int, QImage> m_pictures;
};
