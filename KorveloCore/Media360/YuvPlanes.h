#pragma once

#include <QSize>

#include <array>
#include <memory>

// A decoded picture as the decoder left it: 8-bit luma at full size and the two colour
// differences (Cb, then Cr) at half the width and half the height, rounded up (4:2:0, what
// H.264 and HEVC cameras record). The planes stay in the decoder's buffers, rows possibly
// padded past the picture's width; a viewer that converts to RGB itself takes them as they
// are, which spares the copy and conversion to RGBA on both sides. Null when empty.
//
// Inline, so the media module's files need nothing of the program's.
class YuvPlanes
{
public:
    // The luma weights of the recording's colour matrix.
    enum class Matrix { bt601, bt709 };

    struct Plane
    {
        const unsigned char *bits = nullptr; // row 0 at the top
        int stride = 0;                      // bytes from one row to the next
    };

    YuvPlanes() = default;
    // `owner` keeps the planes' memory for as long as a copy of the picture lives.
    YuvPlanes(QSize size, const std::array<Plane, 3> &planes, Matrix matrix, bool fullRange, std::shared_ptr<const void> owner)
        : m_size(size)
        , m_planes(planes)
        , m_matrix(matrix)
        , m_fullRange(fullRange)
        , m_owner(std::move(owner))
    {
    }

    bool isNull() const { return !m_owner || m_size.isEmpty(); }
    // The picture's size, which is the luma plane's.
    QSize size() const { return m_size; }
    // Plane 0 is luma, 1 Cb, 2 Cr.
    const Plane &plane(int index) const { return m_planes.at(size_t(index)); }
    QSize planeSize(int index) const { return index == 0 ? m_size : QSize((m_size.width() + 1) / 2, (m_size.height() + 1) / 2); }
    Matrix matrix() const { return m_matrix; }
    // Full range: 0-255 for every plane; otherwise the studio range, luma 16-235 and colour
    // differences 16-240.
    bool fullRange() const { return m_fullRange; }

private:
    QSize m_size;
    std::array<Plane, 3> m_planes{};
    Matrix m_matrix = Matrix::bt601;
    bool m_fullRange = false;
    std::shared_ptr<const void> m_owner;
};
