#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "spacesaver/spacesaver.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace SpaceSaver {

namespace {

constexpr int mostProbes = 7;
// Searches the whole picture may send back, and what each asks of the tiles beyond the
// gap it measured: the gap grows a little as the scale gets finer.
constexpr int mostWholeChecks = 4;
constexpr double wholeAllowance = 0.3;

// A scale the tiles pass, with their score there.
struct Found
{
    double scale;
    double score;
};

// The search's state over p = ln(scale): the largest passing p and the smallest failing
// one, with their scores.
struct Bracket
{
    std::optional<double> lo, hi;
    double scoreLo = 0, scoreHi = 0;
};

// Where to probe next, or the answer once the bracket is narrow enough.
struct Next
{
    std::optional<double> probe;
    std::optional<double> answer;
    bool done = false;
};

Next after(const Bracket &b, double target)
{
    if (b.lo && !b.hi) {
        if (*b.lo >= highest)
            return {std::nullopt, std::exp(*b.lo), true};
        return {std::min(highest, *b.lo + (b.scoreLo - target) / 6 + 0.2), std::nullopt, false};
    }
    if (b.hi && !b.lo) {
        if (*b.hi <= lowest)
            return {std::nullopt, std::nullopt, true};
        return {std::max(lowest, *b.hi - (target - b.scoreHi) / 6 - 0.2), std::nullopt, false};
    }
    if (*b.hi - *b.lo < 0.08 || b.scoreLo - target < 0.4)
        return {std::nullopt, std::exp(*b.lo), true};
    const double t = std::clamp((b.scoreLo - target) / std::max(b.scoreLo - b.scoreHi, 0.01), 0.15, 0.85);
    return {*b.lo + (*b.hi - *b.lo) * t, std::nullopt, false};
}

// The tiles' scores by scale: every search starts where the one before started, and may
// probe other scales it probed too.
class TileScores
{
public:
    explicit TileScores(ss_handle *handle) : m_handle(handle) {}
    double at(double scale)
    {
        for (const auto &[known, score] : m_scores)
            if (known == scale)
                return score;
        m_scores.emplace_back(scale, ss_score(m_handle, scale));
        return m_scores.back().second;
    }

private:
    ss_handle *m_handle;
    std::vector<std::pair<double, double>> m_scores;
};

// The coarsest scale whose tiles reach `target`, and their score there.
std::optional<Found> searchTiles(TileScores &scores, double target)
{
    Bracket bracket;
    double p = std::log(25.0);
    for (int probe = 0; probe < mostProbes; ++probe) {
        const double score = scores.at(std::exp(p));
        // The engine's -1 (a rendering failure) fails like any low score.
        if (score >= target && (!bracket.lo || p > *bracket.lo)) {
            bracket.lo = p;
            bracket.scoreLo = score;
        } else if (score < target && (!bracket.hi || p < *bracket.hi)) {
            bracket.hi = p;
            bracket.scoreHi = score;
        }
        const Next next = after(bracket, target);
        if (next.done)
            return next.answer ? std::optional<Found>(Found{*next.answer, bracket.scoreLo}) : std::nullopt;
        p = *next.probe;
    }
    return bracket.lo ? std::optional<Found>(Found{std::exp(*bracket.lo), bracket.scoreLo}) : std::nullopt;
}

// The coarsest scale whose tiles reach `target` and whose whole picture does too.
std::optional<double> searchWithWholeChecks(ss_handle *handle, double target)
{
    // The tiles lead the search and the whole picture has the last word: on a large
    // picture the metric reads lower than on any tile of it, its blur's rounding building
    // up along whole rows and columns. Each miss asks the tiles for what they promised
    // over the whole picture on top of the target, and searches again.
    double tilesTarget = target;
    TileScores scores(handle);
    for (int check = 0; check < mostWholeChecks; ++check) {
        const std::optional<Found> found = searchTiles(scores, tilesTarget);
        if (!found)
            return std::nullopt;
        const double whole = ss_whole_score(handle, found->scale);
        if (whole >= target)
            return found->scale;
        if (whole < 0)
            return std::nullopt;
        tilesTarget = std::max(tilesTarget, target + found->score - whole) + wholeAllowance;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> autoScale(ss_handle *handle, double target)
{
    const std::optional<double> scale = searchWithWholeChecks(handle, target);
    // The picture the whole-picture scores keep between them is this search's alone: a
    // batch's write and its other photos need the memory more.
    ss_whole_forget(handle);
    return scale;
}

std::optional<double> scaleForSize(const QString &source, qint64 maxBytes, double slack)
{
    const QByteArray path = QFile::encodeName(source);
    const auto limit = qint64(double(maxBytes) * slack);
    const auto fits = [&](double p) {
        const int64_t size = ss_size(path.constData(), std::exp(p));
        return size >= 0 && size <= limit;
    };
    if (!fits(highest))
        return std::nullopt;
    if (fits(lowest))
        return 2.0;
    double lo = lowest, hi = highest;
    for (int step = 0; step < mostProbes && hi - lo >= 0.05; ++step) {
        const double mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    return std::exp(hi);
}

} // namespace SpaceSaver
