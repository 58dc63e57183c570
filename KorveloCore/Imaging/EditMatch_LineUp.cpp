// Lining the reference up against the plain picture: a coarse search for the offset on a
// small edge picture, then a refinement of scale, distortion and offset level by level.
#include "KorveloCore/Imaging/EditMatch.h"

#include "KorveloCore/Support/RowBands.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace EditMatch {

namespace {

// The lattice holds about this many points, whatever the picture's size.
constexpr double latticePoints = 60000;
constexpr int coarsestSide = 160;
// Below this the distortion term can't be told from noise.
constexpr int distortionSide = 400;
constexpr int mostSweeps = 300;

// x and y are at least 0, so cutting them to whole numbers rounds them down.
float bilinear(const Gray &picture, float x, float y)
{
    const int x0 = int(x);
    const int y0 = int(y);
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const float top = (1 - fx) * picture.at(x0, y0) + fx * picture.at(x0 + 1, y0);
    const float bottom = (1 - fx) * picture.at(x0, y0 + 1) + fx * picture.at(x0 + 1, y0 + 1);
    return (1 - fy) * top + fy * bottom;
}

// The warp with the scale changed, keeping the reference's centre where it was.
Warp rescaled(const Warp &warp, float scale, const Gray &reference)
{
    const float cx = float(reference.w - 1) / 2;
    const float cy = float(reference.h - 1) / 2;
    Warp out = warp;
    out.a = scale;
    out.ox = scale * ((warp.ox + cx) / warp.a) - cx;
    out.oy = scale * ((warp.oy + cy) / warp.a) - cy;
    return out;
}

Warp scaledOffsets(Warp warp, float factor)
{
    warp.ox *= factor;
    warp.oy *= factor;
    return warp;
}

struct Trial
{
    Warp warp;
    float score = -1;
};

// The trials are independent, so they are scored on all cores at once.
void scoreAll(const Gray &plain, const Gray &reference, std::vector<Trial> &trials)
{
    QtConcurrent::blockingMap(trials, [&](Trial &trial) { trial.score = ncc(plain, reference, trial.warp); });
}

// A trial move of one term of the warp by a signed step.
struct Move
{
    int term = 0;
    float step = 0;

    Warp from(const Warp &best, const Gray &reference) const
    {
        Warp trial = best;
        if (term == 0)
            trial = rescaled(best, best.a + step, reference);
        else if (term == 1)
            trial.k1 += step;
        else if (term == 2)
            trial.ox += step;
        else
            trial.oy += step;
        return trial;
    }
};

// One sweep's moves in their order: each term lowered, then raised.
std::vector<Move> movesOf(const std::array<float, 4> &steps, bool withDistortion)
{
    std::vector<Move> moves;
    for (int term = 0; term < 4; ++term) {
        if (term == 1 && !withDistortion)
            continue;
        for (const float sign : {-1.0f, 1.0f})
            moves.push_back({term, sign * steps[std::size_t(term)]});
    }
    return moves;
}

// Tries the moves in order, each from the best warp so far, keeping a move that beats the
// best score. The next moves, one for each worker thread, are scored at once from the
// current best; the first one that wins makes the later scores stale, so those are scored
// again from it. Most moves lose, so this mostly scores several at once, with the same
// outcome as trying them one by one.
bool swept(const Gray &plain, const Gray &reference, const std::vector<Move> &moves, Warp &best, float &bestScore)
{
    const std::size_t atOnce = std::size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    bool improved = false;
    for (std::size_t next = 0; next < moves.size();) {
        std::vector<Trial> trials;
        for (std::size_t i = next; i < std::min(moves.size(), next + atOnce); ++i)
            trials.push_back({moves[i].from(best, reference)});
        scoreAll(plain, reference, trials);
        const auto winner = std::find_if(trials.begin(), trials.end(), [&](const Trial &trial) { return trial.score > bestScore + 1e-6f; });
        if (winner == trials.end()) {
            next += trials.size();
            continue;
        }
        best = winner->warp;
        bestScore = winner->score;
        improved = true;
        next += std::size_t(winner - trials.begin()) + 1;
    }
    return improved;
}

// Sweeps over the four terms at one level until the steps are fine enough.
std::pair<Warp, float> refined(const Gray &plain, const Gray &reference, Warp best)
{
    float bestScore = ncc(plain, reference, best);
    std::array<float, 4> steps{0.004f, 0.008f, 1.0f, 1.0f};
    const bool withDistortion = std::max(plain.w, plain.h) >= distortionSide;
    for (int sweep = 0; sweep < mostSweeps && steps[2] >= 0.05f; ++sweep)
        if (!swept(plain, reference, movesOf(steps, withDistortion), best, bestScore))
            for (float &step : steps)
                step /= 2;
    return {best, bestScore};
}

} // namespace

float ncc(const Gray &plain, const Gray &reference, const Warp &warp)
{
    if (plain.h <= 4)
        return -1;
    const int step = std::max(1, int(std::sqrt(double(plain.w) * plain.h / latticePoints)));
    const Warp::Frame frame(plain.w, plain.h);
    const float lastX = float(reference.w - 2);
    const float lastY = float(reference.h - 2);
    // A row's pairs of values are gathered first and added up after, in the lattice's order:
    // the six sums then stay in registers while they grow.
    std::vector<float> plainValues(std::size_t(plain.w / step + 1));
    std::vector<float> referenceValues(plainValues.size());
    std::size_t count = 0;
    double sp = 0, sq = 0, spp = 0, sqq = 0, spq = 0;
    for (int y = 2; y < plain.h - 2; y += step) {
        const float dy = float(y) - frame.cy;
        const float dy2 = dy * dy;
        const float *row = plain.v.data() + std::size_t(y) * plain.w;
        std::size_t inRow = 0;
        for (int x = 2; x < plain.w - 2; x += 4 * step) {
            Lanes dx;
            for (int lane = 0; lane < 4; ++lane)
                dx[lane] = float(x + lane * step) - frame.cx;
            const auto [qx, qy] = warp.mapped(dx, dy, dy2, frame);
            for (int lane = 0; lane < 4 && x + lane * step < plain.w - 2; ++lane) {
                if (!(qx[lane] >= 0 && qx[lane] <= lastX && qy[lane] >= 0 && qy[lane] <= lastY))
                    continue;
                plainValues[inRow] = row[x + lane * step];
                referenceValues[inRow] = bilinear(reference, qx[lane], qy[lane]);
                ++inRow;
            }
        }
        for (std::size_t i = 0; i < inRow; ++i) {
            const double p = plainValues[i];
            const double r = referenceValues[i];
            sp += p;
            sq += r;
            spp += p * p;
            sqq += r * r;
            spq += p * r;
        }
        count += inRow;
    }
    const double n = double(count);
    if (n <= 200)
        return -1;
    const double mp = sp / n;
    const double mq = sq / n;
    const double vp = spp / n - mp * mp;
    const double vq = sqq / n - mq * mq;
    return float((spq / n - mp * mq) / std::max(std::sqrt(vp * vq), 1e-9));
}

std::pair<Warp, float> lineUp(const Bitmap &plain, const Bitmap &preview)
{
    std::vector<Gray> plains{Gray(plain)};
    std::vector<Gray> references{Gray(preview)};
    while (std::max(plains.back().w, plains.back().h) > coarsestSide) {
        plains.push_back(plains.back().half());
        references.push_back(references.back().half());
    }
    for (Gray &level : plains)
        level = level.edges();
    for (Gray &level : references)
        level = level.edges();

    const int coarsest = int(plains.size()) - 1;
    const Gray &small = plains.back();
    const Gray &smallReference = references.back();
    const int dw = small.w - smallReference.w;
    const int dh = small.h - smallReference.h;
    std::vector<Trial> offsets;
    for (int oy = std::min(dh, 0) - 2; oy <= std::max(dh, 0) + 2; ++oy)
        for (int ox = std::min(dw, 0) - 2; ox <= std::max(dw, 0) + 2; ++ox)
            offsets.push_back({Warp{1, 0, float(ox), float(oy)}});
    scoreAll(small, smallReference, offsets);
    Warp best;
    float bestScore = -2;
    for (const Trial &trial : offsets) {
        if (trial.score > bestScore) {
            best = trial.warp;
            bestScore = trial.score;
        }
    }
    best = scaledOffsets(best, float(1 << coarsest));
    for (int level = coarsest; level >= 0; --level) {
        const float factor = float(1 << level);
        std::tie(best, bestScore) = refined(plains[std::size_t(level)], references[std::size_t(level)],
                                            scaledOffsets(best, 1 / factor));
        best = scaledOffsets(best, factor);
    }
    return {best, bestScore};
}

std::pair<Bitmap, std::vector<bool>> align(const Bitmap &preview, QSize size, const Warp &warp)
{
    Bitmap aligned(size.width(), size.height());
    // A byte a pixel while rows are worked on at once: neighbouring bits of a vector<bool>
    // share a word, so two rows could not set theirs at the same time.
    std::vector<std::uint8_t> inside(std::size_t(aligned.width) * std::size_t(aligned.height), 0);
    const Warp::Frame frame(aligned.width, aligned.height);
    const float lastX = float(preview.width - 1);
    const float lastY = float(preview.height - 1);
    RowBands::forEachRow(aligned.height, [&](int y) {
        const float dy = float(y) - frame.cy;
        const float dy2 = dy * dy;
        for (int x = 0; x < aligned.width; ++x) {
            const auto [qx, qy] = warp.mapped(float(x) - frame.cx, dy, dy2, frame);
            if (!(qx >= 0 && qx <= lastX && qy >= 0 && qy <= lastY))
                continue;
            const std::array<float, 3> rgb = preview.sample(qx, qy);
            std::uint8_t *out = aligned.pixel(x, y);
            for (int channel = 0; channel < 3; ++channel)
                out[2 - channel] = std::uint8_t(std::clamp(rgb[std::size_t(channel)] * 255 + 0.5f, 0.0f, 255.0f));
            inside[std::size_t(y) * aligned.width + x] = 1;
        }
    });
    return {aligned, std::vector<bool>(inside.begin(), inside.end())};
}

QRectF covered(QSize size, QSize preview, const Warp &warp)
{
    const auto inverse = [&](double tx, double ty) {
        QPointF p((tx + warp.ox) / warp.a, (ty + warp.oy) / warp.a);
        for (int step = 0; step < 20; ++step)
            p -= (warp.map(p.x(), p.y(), size.width(), size.height()) - QPointF(tx, ty)) / warp.a;
        return p;
    };
    const double right = preview.width() - 1;
    const double bottom = preview.height() - 1;
    const double middleX = right / 2;
    const double middleY = bottom / 2;
    double left = std::max({inverse(0, 0).x(), inverse(0, middleY).x(), inverse(0, bottom).x()}) + 0.5;
    double rightEdge = std::min({inverse(right, 0).x(), inverse(right, middleY).x(), inverse(right, bottom).x()}) - 0.5;
    double top = std::max({inverse(0, 0).y(), inverse(middleX, 0).y(), inverse(right, 0).y()}) + 0.5;
    double bottomEdge = std::min({inverse(0, bottom).y(), inverse(middleX, bottom).y(), inverse(right, bottom).y()}) - 0.5;
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    rightEdge = std::min(rightEdge, double(size.width() - 1));
    bottomEdge = std::min(bottomEdge, double(size.height() - 1));
    return {left, top, std::max(rightEdge - left, 0.0), std::max(bottomEdge - top, 0.0)};
}

} // namespace EditMatch
