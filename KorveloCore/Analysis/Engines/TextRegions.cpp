#include "KorveloCore/Analysis/Engines/TextRegions.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace TextRegions {

namespace {

// Steps between neighbouring pixels weaker than this are no print's edge: type is made to
// be read, so it stands out from its ground, while the weaker edges of bark, hide and
// leaves would join the letters beside them into blobs no line's height.
constexpr double edgeStrength = 80;
// The heights a line of type may have, in pixels of the scale searched.
constexpr int lowestLine = 8;
constexpr int highestLine = 80;
// A line is at least this many times as long as it is high: a short word of large type.
constexpr int shortestLine = 2;
// The share of a line's box its joined edges cover: type fills its line, while the two
// edges of a window's frame or a table's rim leave the band between them empty.
constexpr double filledShare = 0.5;
// Each halving doubles the heights found; three scales cover type from 8 to 320 pixels high.
constexpr int scales = 3;

// The boxes of what looks like lines of type at this scale, in its pixels.
std::vector<cv::Rect> linesOf(const cv::Mat &grey)
{
    cv::Mat edges;
    cv::morphologyEx(grey, edges, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
    cv::threshold(edges, edges, edgeStrength, 255, cv::THRESH_BINARY);
    // Wide enough to join the letters of a word and its words, too flat to join the lines
    // above and below.
    cv::morphologyEx(edges, edges, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {9, 1}));
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(edges, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Rect> lines;
    for (const std::vector<cv::Point> &outline : outlines) {
        const cv::Rect box = cv::boundingRect(outline);
        if (box.height >= lowestLine && box.height <= highestLine && box.width >= shortestLine * box.height
            && cv::countNonZero(edges(box)) >= filledShare * box.area())
            lines.push_back(box);
    }
    return lines;
}

// The line's box on the whole picture with room around it: the reader finds the line
// from the blank around its letters.
QRect grown(const cv::Rect &line, int scale, const QRect &picture)
{
    const QRect box(line.x * scale, line.y * scale, line.width * scale, line.height * scale);
    const int margin = box.height() / 2;
    return box.adjusted(-box.height(), -margin, box.height(), margin).intersected(picture);
}

// Joins the regions that overlap until none do.
QList<QRect> joined(QList<QRect> regions)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (qsizetype first = 0; first < regions.size() && !merged; ++first) {
            for (qsizetype second = first + 1; second < regions.size() && !merged; ++second) {
                if (regions[first].intersects(regions[second])) {
                    regions[first] = regions[first].united(regions.takeAt(second));
                    merged = true;
                }
            }
        }
    }
    return regions;
}

} // namespace

QList<QRect> find(const QImage &grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return {};
    const QRect picture = grey.rect();
    cv::Mat level(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()), size_t(grey.bytesPerLine()));
    QList<QRect> regions;
    for (int step = 0, scale = 1; step < scales && std::min(level.cols, level.rows) >= lowestLine; ++step, scale *= 2) {
        if (step > 0)
            cv::resize(level, level, {level.cols / 2, level.rows / 2}, 0, 0, cv::INTER_AREA);
        for (const cv::Rect &line : linesOf(level))
            regions.append(grown(line, scale, picture));
    }
    regions = joined(regions);
    std::sort(regions.begin(), regions.end(), [](const QRect &a, const QRect &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return regions;
}

} // namespace TextRegions
