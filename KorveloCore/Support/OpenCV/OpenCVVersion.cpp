#include <QString>

#include <opencv2/core/utility.hpp>

// The imaging module's entry point for LibraryVersions: the version of the OpenCV it loaded.
extern "C" QString korveloOpenCVVersion()
{
    return QString::fromStdString(cv::getVersionString());
}
