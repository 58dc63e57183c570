/* The metric's blur, as the reference SSIMULACRA 2 tool blurs: the recursive Gaussian of
 * sigma 1.5 built from three truncated cosines (Charalampidis, 2016), zero beyond the
 * edges. Its impulse response reaches 4 pixels each way with weights that are not a
 * sampled Gaussian's; a 13-tap sampled Gaussian in its place measures less structure
 * loss and scores every distorted picture higher than the reference does. It runs as a
 * recursion in single precision, as the reference runs it: near lossless the score moves
 * with the rounding of that recursion. */
#include "spacesaver/ss_internal.h"

#include <math.h>
#include <pthread.h>
#include <stddef.h>
#include <string.h>

enum { resonators = 3 };

/* N of the recursion: each output adds the inputs N + 1 before and N - 1 after it. */
static int blur_radius;
static float blur_input_weight[resonators], blur_feedback[resonators];
static pthread_once_t blur_once = PTHREAD_ONCE_INIT;

static double determinant3(double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

/* Cramer's rule: x with m x = b. */
static void solve3(double m[3][3], const double b[3], double x[3])
{
    const double whole = determinant3(m);
    for (int column = 0; column < 3; ++column) {
        double replaced[3][3];
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                replaced[row][c] = c == column ? b[row] : m[row][c];
        x[column] = determinant3(replaced) / whole;
    }
}

/* The paper's equations (33) to (57) for sigma 1.5, in double precision; the recursion
 * itself takes them rounded to float. */
static void init_blur(void)
{
    const double sigma = 1.5, pi = acos(-1.0);
    const double radius = round(3.2795 * sigma + 0.2546);
    double omega[resonators], p[resonators], r[resonators], rho[resonators];
    for (int k = 0; k < resonators; ++k) {
        omega[k] = (2 * k + 1) * pi / (2 * radius);
        const double sign = k == 1 ? -1 : 1;
        p[k] = sign / tan(0.5 * omega[k]);
        r[k] = sign * p[k] * p[k] / sin(omega[k]);
        rho[k] = exp(-0.5 * sigma * sigma * omega[k] * omega[k]) / radius;
    }
    const double d13 = p[0] * r[1] - r[0] * p[1], d35 = p[1] * r[2] - r[1] * p[2], d51 = p[2] * r[0] - r[2] * p[0];
    const double zeta15 = d35 / d13, zeta35 = d51 / d13;
    double system[3][3] = {{p[0], p[1], p[2]}, {r[0], r[1], r[2]}, {zeta15, zeta35, 1}};
    const double gamma[3] = {1, radius * radius - sigma * sigma, zeta15 * rho[0] + zeta35 * rho[1] + rho[2]};
    double beta[resonators];
    solve3(system, gamma, beta);
    blur_radius = (int)radius;
    for (int k = 0; k < resonators; ++k) {
        blur_input_weight[k] = (float)(-beta[k] * cos(omega[k] * (radius + 1)));
        blur_feedback[k] = (float)(-2 * cos(omega[k]));
    }
}

void ss_blur_init_once(void)
{
    pthread_once(&blur_once, init_blur);
}

/* Rows are blurred `lanes` at a time: a recursion along one row can't be vector
 * arithmetic, the same step of eight rows can. The rows are laid side by side into
 * `across` (lane-major, zero beyond the row's ends, so each step reads without tests),
 * blurred into `blurred`, and laid back: a piece of `piece_columns` columns at a time, so
 * the lanes stay in the processor's first cache, the recursion carried from piece to
 * piece. */
enum { lanes = 8, piece_columns = 256 };

/* Zeros `across` may read before a row's first sample and after its last. */
static int pad_before(void)
{
    return 2 * blur_radius;
}

static int pad_after(void)
{
    return blur_radius;
}

/* Four floats, and the turning of four such rows into four columns: moves only, so no
 * value changes. */
typedef float quad __attribute__((vector_size(4 * sizeof(float))));

static void transpose4(quad q[4])
{
    const quad t0 = __builtin_shufflevector(q[0], q[1], 0, 4, 1, 5);
    const quad t1 = __builtin_shufflevector(q[0], q[1], 2, 6, 3, 7);
    const quad t2 = __builtin_shufflevector(q[2], q[3], 0, 4, 1, 5);
    const quad t3 = __builtin_shufflevector(q[2], q[3], 2, 6, 3, 7);
    q[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    q[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    q[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    q[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

/* Rows of samples a blur reads: of `a`, or when `b` isn't null the products a × b, each
 * product the float a plain multiplication gives; rows `stride` floats apart. */
typedef struct blur_source {
    const float *a, *b;
    int stride;
} blur_source;

static blur_source shifted(const blur_source *s, size_t by)
{
    return (blur_source){s->a + by, s->b ? s->b + by : NULL, s->stride};
}

/* `products` is whether `b` is set, told apart by the caller: a constant to the loops
 * that ask it, which then run without choices. */
static inline quad four_samples(const blur_source *s, size_t at, int products)
{
    quad q;
    memcpy(&q, s->a + at, sizeof q);
    if (products) {
        quad factor;
        memcpy(&factor, s->b + at, sizeof factor);
        q *= factor;
    }
    return q;
}

static inline float sample(const blur_source *s, size_t at)
{
    return s->b ? s->a[at] * s->b[at] : s->a[at];
}

/* Rows `first` to `first + 3` of eight, four samples from `x` on, into their lanes; the
 * lanes of rows from `rows` on get zeros. */
static inline void lay_four_across(const blur_source *s, int products, int rows, int first, int x, float *across)
{
    quad q[4] = {{0}};
    for (int j = 0; j < 4 && first + j < rows; ++j)
        q[j] = four_samples(s, (size_t)(first + j) * (size_t)s->stride + (size_t)x, products);
    transpose4(q);
    for (int i = 0; i < 4; ++i)
        memcpy(across + (size_t)(x + i) * lanes + (size_t)first, &q[i], sizeof q[i]);
}

/* The lanes of rows `first` to `first + 3`, those before `rows`, back into their rows. */
static inline void lay_four_back(const float *blurred, int stride, int rows, int first, int x, float *out)
{
    quad q[4];
    for (int i = 0; i < 4; ++i)
        memcpy(&q[i], blurred + (size_t)(x + i) * lanes + (size_t)first, sizeof q[i]);
    transpose4(q);
    for (int j = 0; j < 4 && first + j < rows; ++j)
        memcpy(out + (size_t)(first + j) * (size_t)stride + (size_t)x, &q[j], sizeof q[j]);
}

/* The columns of lay_across four at a time; `products` and `rows` constants where the
 * caller can make them so. */
static inline __attribute__((always_inline)) int lay_fours_across(const blur_source *s, int products, int count,
                                                                  int rows, float *restrict across)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        lay_four_across(s, products, rows, 0, x, across);
        lay_four_across(s, products, rows, 4, x, across);
    }
    return x;
}

/* `count` columns of eight rows (zeros for those past the plane's end) into the lanes of
 * `across`, four columns at a time while four remain: a group short of rows (the plane's
 * last, or the five rows a comparison blurs at once) too. A full group, nearly every one,
 * takes a copy of the loop whose tests are all known. */
static void lay_across(const blur_source *s, int count, int rows, float *restrict across)
{
    int x;
    if (rows == lanes)
        x = s->b ? lay_fours_across(s, 1, count, lanes, across) : lay_fours_across(s, 0, count, lanes, across);
    else
        x = lay_fours_across(s, s->b != NULL, count, rows, across);
    for (; x < count; ++x)
        for (int j = 0; j < lanes; ++j)
            across[(size_t)x * lanes + (size_t)j] = j < rows ? sample(s, (size_t)j * (size_t)s->stride + (size_t)x) : 0.0f;
}

static inline __attribute__((always_inline)) int lay_fours_back(const float *restrict blurred, int stride, int count,
                                                                int rows, float *restrict out)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        lay_four_back(blurred, stride, rows, 0, x, out);
        lay_four_back(blurred, stride, rows, 4, x, out);
    }
    return x;
}

static void lay_back(const float *restrict blurred, int stride, int count, int rows, float *restrict out)
{
    const int x = rows == lanes ? lay_fours_back(blurred, stride, count, lanes, out)
                                : lay_fours_back(blurred, stride, count, rows, out);
    for (int j = 0; j < rows; ++j)
        for (int c = x; c < count; ++c)
            out[(size_t)j * (size_t)stride + (size_t)c] = blurred[(size_t)c * lanes + (size_t)j];
}

static void clear(float *floats, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        floats[i] = 0;
}

/* The columns `from` to `to` of eight rows of `width` into the lanes of `across`, zeros
 * for the columns beyond the rows' ends. */
static void lay_window(const blur_source *s, int width, int rows, int from, int to, float *across)
{
    const int first = from > 0 ? from : 0, end = to < width ? to : width;
    const blur_source columns = shifted(s, (size_t)first);
    clear(across, (size_t)(first - from) * lanes);
    lay_across(&columns, end - first, rows, across + (size_t)(first - from) * lanes);
    clear(across + (size_t)(end - from) * lanes, (size_t)(to - end) * lanes);
}

/* The eight lanes as one value: the compiler's vector type, each lane's arithmetic that
 * of a float. */
typedef float lane_vector __attribute__((vector_size(lanes * sizeof(float))));

/* Each resonator's last two outputs, carried from one piece of the rows to the next. */
typedef struct resonance {
    lane_vector previous[resonators], before[resonators];
} resonance;

/* The recursion's steps `from` to `to` of a piece, `across` at the piece's first column;
 * the outputs of steps from 0 on into `blurred`. */
SS_FUSED static void blur_lanes(const float *restrict across, float *restrict blurred, int from, int to,
                                resonance *restrict carried)
{
    const int n_radius = blur_radius;
    resonance r = *carried;
    for (int n = from; n < to; ++n) {
        lane_vector left, right;
        memcpy(&left, across + (ptrdiff_t)(n - n_radius - 1) * lanes, sizeof left);
        memcpy(&right, across + (ptrdiff_t)(n + n_radius - 1) * lanes, sizeof right);
        const lane_vector sum = left + right;
        lane_vector total = {0};
        for (int k = resonators - 1; k >= 0; --k) {
            const lane_vector next = sum * blur_input_weight[k] - r.before[k] - blur_feedback[k] * r.previous[k];
            r.before[k] = r.previous[k];
            r.previous[k] = next;
            total += next;
        }
        if (n >= 0)
            memcpy(blurred + (size_t)n * lanes, &total, sizeof total);
    }
    *carried = r;
}

static int piece_for(int width)
{
    return width < piece_columns ? width : piece_columns;
}

/* Eight rows (`rows` of them the plane's), piece by piece. */
static void blur_group(const blur_source *s, float *out, float *space, int width, int rows)
{
    const int piece = piece_for(width);
    float *across = space, *blurred = space + (size_t)(pad_before() + piece + pad_after()) * lanes;
    resonance carried;
    memset(&carried, 0, sizeof carried);
    for (int x = 0; x < width; x += piece) {
        const int end = x + piece < width ? x + piece : width;
        lay_window(s, width, rows, x - pad_before(), end + pad_after(), across);
        blur_lanes(across + (size_t)pad_before() * lanes, blurred, x == 0 ? 1 - blur_radius : 0, end - x, &carried);
        lay_back(blurred, width, end - x, rows, out + x);
    }
}

static void blur_groups(const blur_source *s, float *out, float *space, int width, int height)
{
    for (int y = 0; y < height; y += lanes) {
        const int rows = height - y < lanes ? height - y : lanes;
        const blur_source group = shifted(s, (size_t)y * (size_t)s->stride);
        blur_group(&group, out + (size_t)y * (size_t)width, space, width, rows);
    }
}

void ss_blur_rows(const float *in, size_t stride, float *out, float *space, int width, int height)
{
    const blur_source s = {in, NULL, (int)stride};
    blur_groups(&s, out, space, width, height);
}

void ss_blur_products(const float *a, const float *b, size_t stride, float *out, float *space, int width, int height)
{
    const blur_source s = {a, b, (int)stride};
    blur_groups(&s, out, space, width, height);
}

/* One step of every column's three resonators: `above` and `below` the input rows the
 * step adds, each resonator's previous output and the one before it per column, the sum
 * into `target`. The step's output takes the place of the output before the previous,
 * which it was the last to need: the caller swaps the two rows' roles for the next step
 * rather than the step copying a row. Separate pointers, so each statement is vector
 * arithmetic across the row. */
SS_FUSED static void column_step(const float *restrict above, const float *restrict below,
                                 const float *restrict previous2, float *restrict before2,
                                 const float *restrict previous1, float *restrict before1,
                                 const float *restrict previous0, float *restrict before0, float *restrict target,
                                 int width)
{
    const float w2 = blur_input_weight[2], w1 = blur_input_weight[1], w0 = blur_input_weight[0];
    const float f2 = blur_feedback[2], f1 = blur_feedback[1], f0 = blur_feedback[0];
    for (int x = 0; x < width; ++x) {
        const float sum = above[x] + below[x];
        float total = 0;
        const float next2 = w2 * sum - (f2 * previous2[x] + before2[x]);
        before2[x] = next2;
        total += next2;
        const float next1 = w1 * sum - (f1 * previous1[x] + before1[x]);
        before1[x] = next1;
        total += next1;
        const float next0 = w0 * sum - (f0 * previous0[x] + before0[x]);
        before0[x] = next0;
        total += next0;
        target[x] = total;
    }
}

int ss_blur_reach(void)
{
    ss_blur_init_once();
    return blur_radius;
}

void ss_blur_column_step(const float *above, const float *below, float *state, size_t stride, float *target, int width,
                         int n)
{
    const size_t w = stride, previous = (size_t)(n & 1), before = 1 - previous;
    column_step(above, below, state + (4 + previous) * w, state + (4 + before) * w, state + (2 + previous) * w,
                state + (2 + before) * w, state + previous * w, state + before * w, target, width);
}

/* All columns at once, a row at a time. `state` holds each column's two previous outputs
 * of every resonator, then a row of zeros (the input beyond the plane's edges) and a row
 * the steps before the first output write to. */
static void blur_columns(const float *in, float *out, float *state, int width, int height)
{
    const int n_radius = blur_radius;
    const size_t w = (size_t)width;
    for (size_t i = 0; i < (size_t)(ss_blur_state_rows + 1) * w; ++i)
        state[i] = 0;
    const float *zeros = state + (size_t)ss_blur_state_rows * w;
    float *unused = state + (size_t)(ss_blur_state_rows + 1) * w;
    for (int n = 1 - n_radius; n < height; ++n) {
        const int top = n - n_radius - 1, bottom = n + n_radius - 1;
        const float *above = top >= 0 ? in + (size_t)top * w : zeros;
        const float *below = bottom < height ? in + (size_t)bottom * w : zeros;
        float *target = n >= 0 ? out + (size_t)n * w : unused;
        ss_blur_column_step(above, below, state, w, target, width, n);
    }
}

size_t ss_blur_rows_space(int width)
{
    ss_blur_init_once();
    return (size_t)(pad_before() + 2 * piece_for(width) + pad_after()) * lanes;
}

size_t ss_blur_space(int width, int height)
{
    const size_t columns = (size_t)(ss_blur_state_rows + 2) * (size_t)width, rows = ss_blur_rows_space(width);
    return (size_t)width * (size_t)height + (columns > rows ? columns : rows);
}

void ss_blur(const float *in, float *out, float *space, int width, int height)
{
    float *rows_blurred = space, *state = space + (size_t)width * (size_t)height;
    ss_blur_rows(in, (size_t)width, rows_blurred, state, width, height);
    blur_columns(rows_blurred, out, state, width, height);
}
