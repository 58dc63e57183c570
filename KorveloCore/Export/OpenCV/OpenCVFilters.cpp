/*
 * Resamples, turns, sharpens and blurs whole pictures with OpenCV. Each filter hands back input it
 * can't work on, and otherwise gives `made` a function that draws straight into a new Qt picture
 * through a view. The extern "C" functions at the end are the entry points Resampling looks up.
 */
#include "KorveloCore/Export/OpenCV/OpenCVFilters.h"

#include <QColorSpace>
#include <QLoggingCategory>

#include <opencv2/imgproc.hpp>

#include <functional>

namespace {

Q_LOGGING_CATEGORY(lcResampling, "korvelo.export")

// A view of the picture's pixels; the picture must outlive it.
cv::Mat view(const QImage &picture)
{
    // Assumes four 8-bit channels; a picture of another depth would be misread. constBits keeps Qt
    // from detaching the pixels into a copy.
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, const_cast<uchar *>(picture.constBits()),
                   size_t(picture.bytesPerLine()));
}

// A picture of the same format and colour space, filled by `fill` through a view.
QImage made(const QImage &like, QSize size, const std::function<void(cv::Mat &)> &fill)
{
    QImage result(size, like.format());
    if (result.isNull())
        return like;
    result.setColorSpace(like.colorSpace());
    cv::Mat target = view(result);
    try {
        // The target already has its size and type, so OpenCV writes into the picture's memory; a
        // fill of another size would land in a buffer of OpenCV's own.
        fill(target);
    } catch (const cv::Exception &error) {
        qCWarning(lcResampling) << "OpenCV refused a filter:" << error.what();
        return like;
    }
    return result;
}

} // namespace

namespace OpenCVFilters {

QImage lanczos(const QImage &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty() || size == picture.size())
        return picture;
    return made(picture, size, [&](cv::Mat &target) {
        const cv::Mat source = view(picture);
        const cv::Size wanted(size.width(), size.height());
        // 6000 × 4000 to 1000 × 800 gives min(6, 5) = 5: averaged to 1200 × 800, then Lanczos.
        // Enlarging gives 0 and skips the averaging.
        const int steps = std::min(picture.width() / size.width(), picture.height() / size.height());
        if (steps >= 2) {
            // Whole-number factors take OpenCV's fast averaging of k × k blocks.
            cv::Mat averaged;
            cv::resize(source, averaged, cv::Size(), 1.0 / steps, 1.0 / steps, cv::INTER_AREA);
            cv::resize(averaged, target, wanted, 0, 0, cv::INTER_LANCZOS4);
        } else {
            cv::resize(source, target, wanted, 0, 0, cv::INTER_LANCZOS4);
        }
    });
}

QImage rotated(const QImage &picture, double degrees)
{
    if (picture.isNull())
        return picture;
    // The corners a turn uncovers need an alpha channel, and premultiplied colour keeps
    // transparent pixels from tinting the cubic blend.
    const QImage withAlpha = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return made(withAlpha, withAlpha.size(), [&](cv::Mat &target) {
        const cv::Point2f centre(float(picture.width()) / 2.0f, float(picture.height()) / 2.0f);
        // OpenCV turns anticlockwise as seen for a positive angle.
        const cv::Mat turn = cv::getRotationMatrix2D(centre, -degrees, 1.0);
        cv::warpAffine(view(withAlpha), target, turn, target.size(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                       cv::Scalar(0, 0, 0, 0));
    });
}

QImage unsharpMasked(const QImage &picture, double radius, double intensity)
{
    if (picture.isNull() || radius <= 0)
        return picture;
    return made(picture, picture.size(), [&](cv::Mat &target) {
        const cv::Mat source = view(picture);
        cv::Mat blur;
        cv::GaussianBlur(source, blur, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE);
        // At intensity 0.5, a value of 200 over a blur of 180 becomes 300 − 90 = 210; results are
        // clamped to 0 to 255.
        cv::addWeighted(source, 1.0 + intensity, blur, -intensity, 0.0, target);
    });
}

QImage blurred(const QImage &picture, double sigma)
{
    if (picture.isNull() || sigma <= 0)
        return picture;
    return made(picture, picture.size(), [&](cv::Mat &target) {
        // Outside counts as zero in every channel, so edges fade towards transparent, unlike the
        // repeated edges in unsharpMasked.
        cv::GaussianBlur(view(picture), target, cv::Size(0, 0), sigma, sigma, cv::BORDER_CONSTANT);
    });
}

} // namespace OpenCVFilters

// Looked up by name and cast to a signature written in Resampling.cpp: change both together, as
// the compiler can't compare them.
extern "C" QImage korveloLanczos(const QImage &picture, const QSize &size)
{
    return OpenCVFilters::lanczos(picture, size);
}

extern "C" QImage korveloRotated(const QImage &picture, double degrees)
{
    return OpenCVFilters::rotated(picture, degrees);
}

extern "C" QImage korveloUnsharpMasked(const QImage &picture, double radius, double intensity)
{
    return OpenCVFilters::unsharpMasked(picture, radius, intensity);
}

extern "C" QImage korveloBlurred(const QImage &picture, double sigma)
{
    return OpenCVFilters::blurred(picture, sigma);
}
