#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/SpaceSaver/BatchAllowance.h"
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
// How far above its target a tile search may stop: an ask lowered by less finds the same
// scale.
constexpr double tilesSlack = 0.4;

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
    if (*b.hi - *b.lo < 0.08 || b.scoreLo - target < tilesSlack)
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

// A scale whose tiles and whole picture reach the target, and the ask over the target
// that found it.
struct Verdict
{
    double scale;
    double allowance;
};

// What the tiles are asked for once the whole picture at `found` scored `whole`, short of
// `target`: the gap they promised over it on top of the target, and a little more.
double raised(double tilesTarget, double target, const Found &found, double whole)
{
    return std::max(tilesTarget, target + found.score - whole) + wholeAllowance;
}

// The coarsest scale whose tiles reach the target and `allowance` over it and whose whole
// picture reaches the target, within the whole-picture scores a search may take.
std::optional<Verdict> search(TileScores &scores, ss_handle *handle, double target, double allowance)
{
    // The tiles lead the search and the whole picture has the last word: on a large
    // picture the metric reads lower than on any tile of it, its blur's rounding building
    // up along whole rows and columns. Each miss asks the tiles for what they promised
    // over the whole picture on top of the target, and searches again. A pass with room
    // to spare (a batch's allowance may ask more than this photo needs) tries the lower
    // ask its own gap sets, coarser, and stands if the whole picture falls short there.
    double tilesTarget = target + allowance;
    std::optional<Verdict> passed;
    for (int check = 0; check < mostWholeChecks; ++check) {
        const std::optional<Found> found = searchTiles(scores, tilesTarget);
        if (!found)
            return check == 0 && allowance > 0 ? search(scores, handle, target, 0) : passed;
        const double whole = ss_whole_score(handle, found->scale);
        if (whole < 0)
            return passed;
        if (whole < target) {
            if (passed)
                return passed;
            tilesTarget = raised(tilesTarget, target, *found, whole);
            continue;
        }
        passed = Verdict{found->scale, tilesTarget - target};
        const double own = std::max(target, target + found->score - whole + wholeAllowance);
        if (own > tilesTarget - tilesSlack)
            return passed;
        tilesTarget = own;
    }
    return passed;
}

} // namespace

std::optional<double> autoScale(ss_handle *handle, double target, BatchAllowance *allowance)
{
    TileScores scores(handle);
    const std::optional<Verdict> verdict = search(scores, handle, target, allowance ? allowance->points() : 0);
    // The picture the whole-picture scores keep between them is this search's alone: a
    // batch's write and its other photos need the memory more.
    ss_whole_forget(handle);
    if (!verdict)
        return std::nullopt;
    if (allowance)
        allowance->learn(verdict->allowance);
    return verdict->scale;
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
