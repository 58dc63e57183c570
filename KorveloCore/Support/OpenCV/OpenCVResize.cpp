/*
 * Resizes one picture into another by wrapping the memory of both as OpenCV matrices, so no pixels
 * are copied beforehand. The channel count comes from the pixel depth alone.
 */
#include "KorveloCore/Support/OpenCV/OpenCVResize.h"

#include <opencv2/imgproc.hpp>

namespace {

int channelsOf(const QImage &picture)
{
    switch (picture.depth()) {
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

} // namespace

bool OpenCVResize::into(const QImage &from, QImage &to, Kernel kernel)
{
    const int channels = channelsOf(from);
    if (channels == 0 || channels != channelsOf(to) || from.isNull() || to.isNull())
        return false;
    try {
        // The line length is passed along because QImage pads lines to four bytes: 5 pixels of 24
        // bits take 15 bytes but occupy 16.
        const cv::Mat source(from.height(), from.width(), CV_8UC(channels), const_cast<uchar *>(from.constBits()),
                             size_t(from.bytesPerLine()));
        cv::Mat target(to.height(), to.width(), CV_8UC(channels), to.bits(), size_t(to.bytesPerLine()));
        // Passing the target's own size keeps OpenCV writing into its memory instead of allocating
        // anew.
        cv::resize(source, target, target.size(), 0, 0, kernel == Kernel::area ? cv::INTER_AREA : cv::INTER_CUBIC);
    } catch (const cv::Exception &) {
        return false;
    }
    return true;
}

extern "C" bool korveloResizeInto(const QImage &from, QImage &to, OpenCVResize::Kernel kernel)
{
    return OpenCVResize::into(from, to, kernel);
}
