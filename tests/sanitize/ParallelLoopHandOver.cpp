// Preloaded with the other hand-overs into every test process of the ThreadSanitizer build.
// cv::parallel_for_ hands the loop's body to oneTBB's workers and waits for them with TBB's
// own atomics, and neither OpenCV nor TBB is instrumented: the body the caller made reads
// as racing with the workers that call it, and what they wrote with the caller that goes
// on once the loop has returned. Told here: the body is released where the loop starts and
// acquired where each stripe begins; each stripe's work is released where it ends and
// acquired by the caller once the loop has returned. Uninstrumented, OpenCV's headers only:
// built without type information and binding OpenCV's one call on the first loop, so a
// process that never loads OpenCV needs none of it.
#include "tests/sanitize/QtHandOver.h"

#include <opencv2/core/utility.hpp>

namespace {

// `body`, told as handed to the thread that runs each stripe and back.
class AnnouncedBody : public cv::ParallelLoopBody
{
public:
    explicit AnnouncedBody(const cv::ParallelLoopBody &body)
        : m_body(body)
    {
        QtHandOver::release(&m_body);
    }

    void operator()(const cv::Range &range) const override
    {
        QtHandOver::acquire(&m_body);
        m_body(range);
        QtHandOver::release(this);
    }

    // Made once the loop has returned: what every stripe did is seen by the caller from
    // here on. (A destructor of its own, too, so the class's virtual table names none of
    // OpenCV's, which would have to be bound when the library loads.)
    ~AnnouncedBody() override { QtHandOver::acquire(this); }

private:
    const cv::ParallelLoopBody &m_body;
};

} // namespace

void cv::parallel_for_(const cv::Range &range, const cv::ParallelLoopBody &body, double nstripes)
{
    using ParallelFor = void (*)(const cv::Range &, const cv::ParallelLoopBody &, double);
    static const auto own =
        reinterpret_cast<ParallelFor>(dlsym(RTLD_NEXT, "_ZN2cv13parallel_for_ERKNS_5RangeERKNS_16ParallelLoopBodyEd"));
    const AnnouncedBody announced(body);
    own(range, announced, nstripes);
}
