#pragma once

// The networks' residual sums, inside the analysis module (LazyModule). OpenCV 4.6's
// element-wise layer adds one float at a time; in the face networks its sums took a
// quarter of the detector's time. This layer adds inputs of one shape several floats at a
// time, with the ReLU that follows them, giving the same floats.
namespace SumLayer {

// Makes every network built afterwards in this process add its plain sums here; other
// element-wise operations stay OpenCV's. Safe to call from any thread, any number of times.
void useForSums();

} // namespace SumLayer
