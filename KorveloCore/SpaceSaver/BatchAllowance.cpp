#include "KorveloCore/SpaceSaver/BatchAllowance.h"

#include <algorithm>

namespace SpaceSaver {

double BatchAllowance::points() const
{
    const std::scoped_lock lock(m_lock);
    const size_t count = std::min(m_learned, kept);
    if (count == 0)
        return 0;
    std::array<double, kept> sorted = m_last;
    std::sort(sorted.begin(), sorted.begin() + ptrdiff_t(count));
    // The lower of two middles: a smaller ask costs a photo at most the whole-picture score
    // a search from none would take, a larger one may cost it bytes.
    return sorted[(count - 1) / 2];
}

void BatchAllowance::learn(double points)
{
    const std::scoped_lock lock(m_lock);
    m_last[m_learned % kept] = points;
    ++m_learned;
}

} // namespace SpaceSaver
