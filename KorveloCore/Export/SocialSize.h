#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where a photo sits inside a fixed-shape output frame. The fields keep whatever was set;
// they are clamped only when a frame is computed, so a placement read back from a file is
// the one that was stored. A plain value; any thread.
struct FramePlacement
{
    double x = 0.5;    // 0 against the left edge, 1 against the right
    double y = 0.5;    // 0 against the top edge, 1 against the bottom
    double zoom = 1.0; // 1 the largest frame that fits; z makes the frame z times smaller

    static constexpr double maxZoom = 4.0;
    static FramePlacement centre() { return {}; }

    QJsonObject toJson() const;
    // All three keys are required, as numbers; none otherwise.
    static std::optional<FramePlacement> fromJson(const QJsonObject &object);

    friend bool operator==(const FramePlacement &, const FramePlacement &) = default;
};

// A named social-media output size in pixels. The user's list lives in the settings
// under defaultsKey; reading it never fails. A plain value; any thread (saved reads the
// shared settings store, itself safe to read from any thread).
struct SocialSize
{
    QString name;
    qint64 width = 0;
    qint64 height = 0;

    // Width over height, each taken as at least 1.
    double ratio() const;
    // "Instagram Feed 4:5 (1080 × 1350)".
    QString label() const;
    // Positive sides and a name that is not blank.
    bool isUsable() const;

    // The largest rectangle of this size's shape that fits the picture, made smaller by
    // the placement's zoom and placed across the room left beside it; origin top left,
    // not rounded. Empty at the origin when the picture has no positive size.
    QRectF frame(const QSizeF &picture, const FramePlacement &placement) const;

    QJsonObject toJson() const;
    // "name" a text, "width" and "height" whole numbers, all required; none otherwise.
    static std::optional<SocialSize> fromJson(const QJsonObject &object);

    static const QList<SocialSize> &standard();
    static inline const QString defaultsKey = QStringLiteral("socialSizes");
    // The stored list's usable entries, or the standard list when nothing usable is stored.
    static QList<SocialSize> saved();
    static void setSaved(const QList<SocialSize> &sizes);
    static std::optional<SocialSize> current(const QString &name);

    friend bool operator==(const SocialSize &, const SocialSize &) = default;
};
