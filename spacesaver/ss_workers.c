/* The threads a handle's tiles are rendered and scored on, and the workers' memory they
 * use: taken from a pool when a thread starts and given back when it ends, so the tiles
 * of one score after another, and of one photo after another, reuse memory already
 * touched rather than asking the kernel for fresh pages each time. */
#include "spacesaver/ss_internal.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <unistd.h>

/* A photo's 20 tiles in three rounds: more threads would mostly wait for the last tile. */
enum { most_threads = 8 };

static pthread_mutex_t pool_lock = PTHREAD_MUTEX_INITIALIZER;
static ss_worker **idle;
static size_t idle_count, idle_capacity;
static int open_handles;

static void free_worker(ss_worker *worker)
{
    ss_floats_free(&worker->rendering);
    ss_floats_free(&worker->render_space);
    ss_floats_free(&worker->metric_space);
    free(worker);
}

static ss_worker *take(void)
{
    pthread_mutex_lock(&pool_lock);
    ss_worker *worker = idle_count ? idle[--idle_count] : NULL;
    pthread_mutex_unlock(&pool_lock);
    return worker ? worker : calloc(1, sizeof(ss_worker));
}

static void give_back(ss_worker *worker)
{
    pthread_mutex_lock(&pool_lock);
    if (idle_count == idle_capacity) {
        const size_t capacity = idle_capacity ? 2 * idle_capacity : most_threads;
        ss_worker **grown = realloc(idle, capacity * sizeof *grown);
        if (grown) {
            idle = grown;
            idle_capacity = capacity;
        }
    }
    const int kept = idle_count < idle_capacity;
    if (kept)
        idle[idle_count++] = worker;
    pthread_mutex_unlock(&pool_lock);
    if (!kept)
        free_worker(worker);
}

void ss_workers_hold(void)
{
    pthread_mutex_lock(&pool_lock);
    ++open_handles;
    pthread_mutex_unlock(&pool_lock);
}

void ss_workers_release(void)
{
    pthread_mutex_lock(&pool_lock);
    if (--open_handles == 0) {
        while (idle_count)
            free_worker(idle[--idle_count]);
        free(idle);
        idle = NULL;
        idle_capacity = 0;
    }
    pthread_mutex_unlock(&pool_lock);
}

typedef struct run {
    ss_handle *handle;
    int count;
    int (*work)(ss_handle *handle, int index, ss_worker *worker, void *context);
    void *context;
    atomic_int next, done, failed;
} run;

/* Threads of the whole process serving tiles now: a batch already running a photo per
 * processor gets no helpers, so it neither crowds the processors nor holds a worker's
 * memory per thread. */
static atomic_int serving;

/* Takes pieces of work until none is left. */
static void *serve(void *argument)
{
    run *r = argument;
    ss_worker *worker = take();
    if (!worker)
        return NULL;
    atomic_fetch_add(&serving, 1);
    for (int index; (index = atomic_fetch_add(&r->next, 1)) < r->count;) {
        if (!r->work(r->handle, index, worker, r->context))
            atomic_store(&r->failed, 1);
        atomic_fetch_add(&r->done, 1);
    }
    atomic_fetch_sub(&serving, 1);
    give_back(worker);
    return NULL;
}

/* Threads for `count` pieces of work, the caller's included. */
static int threads_for(int count)
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    int threads = processors > 0 && processors < most_threads ? (int)processors : most_threads;
    const int idle_processors = (processors > 0 ? (int)processors : 1) - atomic_load(&serving);
    threads = idle_processors < threads ? idle_processors : threads;
    threads = count < threads ? count : threads;
    return threads > 1 ? threads : 1;
}

int ss_each_tile(ss_handle *handle, int (*work)(ss_handle *handle, int tile, ss_worker *worker, void *context),
                 void *context)
{
    return ss_each(handle, handle->tile_count, work, context);
}

int ss_each(ss_handle *handle, int count, int (*work)(ss_handle *handle, int index, ss_worker *worker, void *context),
            void *context)
{
    run r = {handle, count, work, context, 0, 0, 0};
    pthread_t helpers[most_threads];
    int started = 0;
    /* A helper that can't start leaves its share to the others. */
    const int threads = threads_for(count);
    for (int i = 1; i < threads; ++i)
        if (pthread_create(&helpers[started], NULL, serve, &r) == 0)
            ++started;
    serve(&r);
    for (int i = 0; i < started; ++i)
        pthread_join(helpers[i], NULL);
    return !atomic_load(&r.failed) && atomic_load(&r.done) == count;
}
