/*
 * Runs blocks on the application object's thread by invoking them through Qt's event loop, either
 * queued without waiting or blocking until the block has ended.
 */
#include "Platform/Threads/MainThread.h"

#include "Platform/Errors/PlatformLog.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace MainThread {

namespace {

QCoreApplication *application()
{
    QCoreApplication *instance = QCoreApplication::instance();
    Q_ASSERT_X(instance, "MainThread", "needs an application object");
    return instance;
}

} // namespace

bool isCurrent()
{
    return QThread::currentThread() == application()->thread();
}

void post(std::function<void()> block)
{
    QMetaObject::invokeMethod(
        application(),
        [block = std::move(block)] {
            // The poster has moved on and can't receive an exception, and Qt doesn't support one
            // passing through its event loop.
            try {
                block();
            } catch (const std::exception &error) {
                qCCritical(lcPlatform) << "A block posted to the main thread failed:" << error.what();
            } catch (...) {
                qCCritical(lcPlatform) << "A block posted to the main thread failed with an unknown exception";
            }
        },
        Qt::QueuedConnection);
}

void sync(const std::function<void()> &block)
{
    // A blocking queued call to the caller's own thread would deadlock.
    if (isCurrent()) {
        block();
        return;
    }
    // The lambda may capture this local by reference because the blocking call keeps the frame
    // alive until the block has ended.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application(),
        [&] {
            try {
                block();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace MainThread
