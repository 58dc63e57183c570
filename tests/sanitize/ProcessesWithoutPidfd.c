/* Preloaded into every test process of the ThreadSanitizer build (scripts/sanitize.sh
 * --thread). Qt starts a process with clone(CLONE_VM | CLONE_VFORK | CLONE_PIDFD) when
 * the kernel has process file descriptors, and clang 14's ThreadSanitizer fails its own
 * check in that clone (tsan_rtl.cpp:234, "!thr->slot"), ending every test that starts a
 * process. Qt asks the kernel once whether it has them (waitid with P_PIDFD through
 * syscall()); answered no, it starts processes with fork(), which ThreadSanitizer
 * follows. Every other system call goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

long syscall(long number, ...)
{
    /* The kernel takes six arguments at most; reading unused ones is harmless. */
    long arguments[6];
    va_list list;
    va_start(list, number);
    for (int i = 0; i < 6; ++i)
        arguments[i] = va_arg(list, long);
    va_end(list);
    if (number == SYS_waitid && arguments[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    static long (*next)(long, ...);
    if (!next)
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
}
