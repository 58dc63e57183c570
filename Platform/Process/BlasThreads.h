#pragma once

// OpenBLAS, which OpenCV brings into every launch, starts a thread per core as it loads,
// and each spins for about a tenth of a second waiting for work that no launch gives it:
// most of a launch's processor time on an eight-core machine.
namespace BlasThreads {

// Ends OpenBLAS's waiting threads when that BLAS is loaded; its next threaded product
// starts them again. Call before any BLAS work begins, from the main thread.
void stopUntilNeeded();

} // namespace BlasThreads
