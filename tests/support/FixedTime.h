#pragma once

#include <openssl/ts.h>

#include <QtGlobal>

// The clock of a test time-stamp authority: it always reads `data`, a qint64 of seconds
// since the epoch, so a token states the time the test chose.
inline int fixedTime(TS_RESP_CTX *, void *data, long *seconds, long *microseconds)
{
    *seconds = long(*static_cast<qint64 *>(data));
    *microseconds = 0;
    return 1;
}
