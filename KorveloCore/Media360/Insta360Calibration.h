#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The lens calibration an Insta360 camera writes into its recordings: pieces joined by
// "_", the first the format 2, the last a code whose upper bits name the lens model.
struct Insta360Calibration
{
    // The unified omnidirectional model.
    struct Mei
    {
        float xi;
        glm::vec3 k;
        glm::vec2 p;
    };
    // The picture radius in pixels as a polynomial in the incidence angle.
    struct Poly
    {
        float c[4];
    };

    struct Lens
    {
        std::variant<Mei, Poly> model;
        glm::vec2 focal;  // pixels
        glm::vec2 centre; // pixels, within the lens's own picture
        glm::vec3 ypr;    // degrees: yaw, pitch, roll
    };

    QString raw;
    QList<Lens> lenses; // front, back
    float lensWidth = 0; // pixels of one lens's picture that the calibration refers to

    // None for a text outside the format: too few pieces, the wrong count for its model,
    // a polynomial that doesn't grow to one hundred degrees, a width that isn't a positive
    // number, or a lens without a focal length, centre or angle.
    static std::optional<Insta360Calibration> parse(const QString &text);
};
