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

SS_FUSED static void blur_rows(const float *restrict in, float *restrict out, int width, int height)
{
    const int n_radius = blur_radius;
    for (int y = 0; y < height; ++y) {
        const float *row = in + (size_t)y * (size_t)width;
        float *target = out + (size_t)y * (size_t)width;
        float previous[resonators] = {0}, before[resonators] = {0};
        for (int n = 1 - n_radius; n < width; ++n) {
            const int left = n - n_radius - 1, right = n + n_radius - 1;
            const float sum = (left >= 0 ? row[left] : 0.0f) + (right < width ? row[right] : 0.0f);
            float total = 0;
            for (int k = resonators - 1; k >= 0; --k) {
                const float next = sum * blur_input_weight[k] - before[k] - blur_feedback[k] * previous[k];
                before[k] = previous[k];
                previous[k] = next;
                total += next;
            }
            if (n >= 0)
                target[n] = total;
        }
    }
}

/* All columns at once, a row at a time, so each step is vector arithmetic across the row;
 * `state` holds each column's two previous outputs of every resonator. */
SS_FUSED static void blur_columns(const float *restrict in, float *restrict out, float *restrict state, int width,
                                  int height)
{
    const int n_radius = blur_radius;
    for (size_t i = 0; i < (size_t)ss_blur_state_rows * (size_t)width; ++i)
        state[i] = 0;
    for (int n = 1 - n_radius; n < height; ++n) {
        const int top = n - n_radius - 1, bottom = n + n_radius - 1;
        const float *above = top >= 0 ? in + (size_t)top * (size_t)width : NULL;
        const float *below = bottom < height ? in + (size_t)bottom * (size_t)width : NULL;
        float *target = out + (size_t)(n > 0 ? n : 0) * (size_t)width;
        for (int x = 0; x < width; ++x) {
            const float sum = (above ? above[x] : 0.0f) + (below ? below[x] : 0.0f);
            float total = 0;
            for (int k = resonators - 1; k >= 0; --k) {
                float *previous = state + (size_t)(2 * k) * (size_t)width, *before = previous + width;
                const float next = blur_input_weight[k] * sum - (blur_feedback[k] * previous[x] + before[x]);
                before[x] = previous[x];
                previous[x] = next;
                total += next;
            }
            if (n >= 0)
                target[x] = total;
        }
    }
}

void ss_blur(const float *in, float *out, float *scratch, float *state, int width, int height)
{
    blur_rows(in, scratch, width, height);
    blur_columns(scratch, out, state, width, height);
}
