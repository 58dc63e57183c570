/* SSIMULACRA 2.1: a perceptual distance between two linear-light RGB images, from SSIM
 * and edge differences in an XYB colour space over a pyramid of up to six scales, mapped
 * to a score where 100 means no visible difference. The blur is the reference tool's
 * (ss_blur.c). As in the published metric, a scale is measured while the image
 * it is halved from is at least 8 pixels each way, so a 64 x 64 tile has five scales, the
 * last 4 x 4: stopping a scale earlier would shift every later plane's weights and score
 * small pictures far from the metric's own figures. */
#include "spacesaver/ss_internal.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>


/* The published weights, in order: plane (X, Y, B), scale, norm (mean, 4-norm), then the
 * SSIM, artefact and detail-loss terms. */
static const double weights[108] = {
    0.0, 0.0007376606707406586, 0.0, 0.0, 0.0007793481682867309, 0.0, 0.0, 0.0004371155730107379, 0.0,
    1.1041726426657346, 0.00066284834129271, 0.00015231632783718752, 0.0, 0.0016406437456599754, 0.0,
    1.8422455520539298, 11.441172603757666, 0.0, 0.0007989109436015163, 0.000176816438078653, 0.0,
    1.8787594979546387, 10.94906990605142, 0.0, 0.0007289346991508072, 0.9677937080626833, 0.0,
    0.00014003424285435884, 0.9981766977854967, 0.00031949755934435053, 0.0004550992113792063, 0.0, 0.0,
    0.0013648766163243398, 0.0, 0.0, 0.0, 0.0, 0.0, 7.466890328078848, 0.0, 17.445833984131262,
    0.0006235601634041466, 0.0, 0.0, 6.683678146179332, 0.00037724407979611296, 1.027889937768264,
    225.20515300849274, 0.0, 0.0, 19.213238186143016, 0.0011401524586618361, 0.001237755635509985,
    176.39317598450694, 0.0, 0.0, 24.43300999870476, 0.28520802612117757, 0.0004485436923833408, 0.0, 0.0,
    0.0, 34.77906344483772, 44.835625328877896, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0008680556573291698, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0005313191874358747, 0.0, 0.00016533814161379112, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0004179171803251336, 0.0017290828234722833, 0.0, 0.0020827005846636437, 0.0, 0.0,
    8.826982764996862, 23.19243343998926, 0.0, 95.1080498811086, 0.9863978034400682, 0.9834382792465353,
    0.0012286405048278493, 171.2667255897307, 0.9807858872435379, 0.0, 0.0, 0.0, 0.0005130064588990679, 0.0,
    0.00010854057858411537,
};

/* Three planes of linear RGB: interleaved (`step` 3) as callers give a picture, or apart
 * (`step` 1) as the smaller scales are kept. */
typedef struct rgb {
    const float *c[3];
    size_t step;
    int width, height;
} rgb;

static rgb interleaved(const float *pixels, int width, int height)
{
    return (rgb){{pixels, pixels + 1, pixels + 2}, 3, width, height};
}

static size_t pixels_of(int width, int height)
{
    return (size_t)width * (size_t)height;
}

/* The mean of a 2 x 2 square, its samples added in the metric's order. */
static inline float mean_of_four(float top_left, float top_right, float bottom_left, float bottom_right)
{
    float sum = 0;
    sum += top_left;
    sum += top_right;
    sum += bottom_left;
    sum += bottom_right;
    return sum / 4;
}

/* Half the size, each pixel the mean of a 2 x 2 square, the last column and row repeated.
 * The columns with a right neighbour come first, in a loop without choices, so it runs
 * as vector code. */
static inline void downsample_plane(const float *in, size_t step, int width, int height, float *out)
{
    const int out_width = (width + 1) / 2, out_height = (height + 1) / 2, pairs = width / 2;
    for (int y = 0; y < out_height; ++y) {
        const float *restrict top = in + (size_t)(2 * y) * (size_t)width * step;
        const float *restrict bottom = 2 * y + 1 < height ? top + (size_t)width * step : top;
        float *restrict target = out + (size_t)y * (size_t)out_width;
        for (int x = 0; x < pairs; ++x) {
            const size_t left = (size_t)(2 * x) * step;
            target[x] = mean_of_four(top[left], top[left + step], bottom[left], bottom[left + step]);
        }
        if (pairs < out_width) {
            const size_t last = (size_t)(2 * pairs) * step;
            target[pairs] = mean_of_four(top[last], top[last], bottom[last], bottom[last]);
        }
    }
}

SS_WIDE void ss_downsample_interleaved(const float *in, int width, int height, float *out)
{
    downsample_plane(in, 3, width, height, out);
}
SS_CLONES_CALLABLE_AS(ss_downsample_interleaved)

SS_WIDE void ss_downsample_apart(const float *in, int width, int height, float *out)
{
    downsample_plane(in, 1, width, height, out);
}
SS_CLONES_CALLABLE_AS(ss_downsample_apart)

/* The picture at half the size, its planes apart in `planes`. */
static rgb downsample(const rgb *in, float *planes)
{
    const rgb out = {{planes, planes + pixels_of((in->width + 1) / 2, (in->height + 1) / 2),
                      planes + 2 * pixels_of((in->width + 1) / 2, (in->height + 1) / 2)},
                     1, (in->width + 1) / 2, (in->height + 1) / 2};
    for (int c = 0; c < 3; ++c) {
        if (in->step == 3)
            ss_downsample_interleaved(in->c[c], in->width, in->height, (float *)out.c[c]);
        else
            ss_downsample_apart(in->c[c], in->width, in->height, (float *)out.c[c]);
    }
    return out;
}

/* The cube root of a non-negative number, rounded to the nearest float: the library's
 * cbrtf takes a fifth of the whole metric's time. A guess from the exponent bits, then
 * two Halley steps in float, each tripling the correct digits, leave it within an ulp;
 * one Newton step from the residual, y³ - x in double precision (where it is exact to
 * far below an ulp), then rounds it as the steps in double precision alone would, for
 * every float from the metric's smallest input to its largest. Near lossless the score
 * moves by hundredths with a last ulp here, so a nearly right root won't do; floats keep
 * the divisions eight to a vector rather than four. */
static float cube_root(float x)
{
    if (x <= 0)
        return 0;
    union {
        float f;
        uint32_t bits;
    } guess = {x};
    guess.bits = guess.bits / 3 + 709921077u;
    float y = guess.f;
    for (int step = 0; step < 2; ++step) {
        const float cube = y * y * y;
        y *= (cube + 2.0f * x) / (2.0f * cube + x);
    }
    const double root = y;
    const float residual = (float)(root * root * root - (double)x);
    return y - residual / (3.0f * y * y);
}

static inline void xyb_of(const float *restrict red, const float *restrict green, const float *restrict blue, size_t step,
                          size_t count, float *restrict x_plane, float *restrict y_plane, float *restrict b_plane)
{
    const float beta = 0.0037930734f;
    const float root_beta = cube_root(beta);
    for (size_t i = 0; i < count; ++i) {
        const float r = red[step * i], g = green[step * i], b = blue[step * i];
        float m0 = 0.3f * r + 0.622f * g + 0.078f * b + beta;
        float m1 = 0.23f * r + 0.692f * g + 0.078f * b + beta;
        float m2 = 0.24342269f * r + 0.20476745f * g + 0.55180985f * b + beta;
        m0 = cube_root(m0) - root_beta;
        m1 = cube_root(m1) - root_beta;
        m2 = cube_root(m2) - root_beta;
        const float x = (m0 - m1) / 2, y = (m0 + m1) / 2;
        x_plane[i] = 14 * x + 0.42f;
        y_plane[i] = y + 0.01f;
        b_plane[i] = (m2 - y) + 0.55f;
    }
}

SS_FUSED void ss_xyb_interleaved(const float *pixels, size_t count, float *planes[3])
{
    xyb_of(pixels, pixels + 1, pixels + 2, 3, count, planes[0], planes[1], planes[2]);
}
SS_CLONES_CALLABLE_AS(ss_xyb_interleaved)

SS_FUSED void ss_xyb_apart(const float *const linear[3], size_t count, float *planes[3])
{
    xyb_of(linear[0], linear[1], linear[2], 1, count, planes[0], planes[1], planes[2]);
}
SS_CLONES_CALLABLE_AS(ss_xyb_apart)

static double fourth_root(double value)
{
    return sqrt(sqrt(value));
}

void ss_multiply(const float *restrict a, const float *restrict b, float *restrict product, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        product[i] = a[i] * b[i];
}

/* How much sharper (above 0) or softer (below 0) the distorted picture is at a pixel
 * than the reference, from both pictures and their blurs. */
static inline float edge_of(float i1, float i2, float mu1, float mu2)
{
    return (1 + fabsf(i2 - mu2)) / (1 + fabsf(i1 - mu1)) - 1;
}

/* The SSIM error, artefact and detail loss of `count` pixels. */
SS_FUSED static void terms_of(const float *restrict i1, const float *restrict i2, const float *restrict mu1,
                              const float *restrict mu2, const float *restrict s11, const float *restrict s22,
                              const float *restrict s12, size_t count, float terms[3][ss_terms_piece])
{
    for (size_t i = 0; i < count; ++i) {
        const float m1 = mu1[i], m2 = mu2[i];
        const float mean_difference = (m1 - m2) * (m1 - m2);
        const float numerator = 2 * (s12[i] - m1 * m2) + 0.0009f;
        const float denominator = (s11[i] - m1 * m1) + (s22[i] - m2 * m2) + 0.0009f;
        const float d = 1 - (1 - mean_difference) * (numerator / denominator);
        const float edge = edge_of(i1[i], i2[i], m1, m2);
        terms[0][i] = d < 0 ? 0 : d;
        terms[1][i] = edge > 0 ? edge : 0;
        terms[2][i] = edge < 0 ? -edge : 0;
    }
}

/* The artefact and detail loss of `count` pixels, the SSIM error left at zero. */
SS_FUSED static void edge_terms_of(const float *restrict i1, const float *restrict i2, const float *restrict mu1,
                                   const float *restrict mu2, size_t count, float terms[3][ss_terms_piece])
{
    for (size_t i = 0; i < count; ++i) {
        const float edge = edge_of(i1[i], i2[i], mu1[i], mu2[i]);
        terms[0][i] = 0;
        terms[1][i] = edge > 0 ? edge : 0;
        terms[2][i] = edge < 0 ? -edge : 0;
    }
}

/* The sums' lanes as one value: each lane's arithmetic that of a double. */
typedef double sum_lanes __attribute__((vector_size(ss_sum_lanes * sizeof(double))));
typedef float term_lanes __attribute__((vector_size(ss_sum_lanes * sizeof(float))));

/* Each term and its fourth power added to `sums`, in double precision. Built without
 * fused multiply-adds in every version: a fused fourth power would round otherwise. */
SS_WIDE static void add_terms(const float terms[3][ss_terms_piece], size_t count, double sums[6][ss_sum_lanes])
{
    for (int k = 0; k < 3; ++k) {
        const float *term = terms[k];
        sum_lanes sum, fourth;
        memcpy(&sum, sums[2 * k], sizeof sum);
        memcpy(&fourth, sums[2 * k + 1], sizeof fourth);
        size_t i = 0;
        for (; i + ss_sum_lanes <= count; i += ss_sum_lanes) {
            term_lanes four;
            memcpy(&four, term + i, sizeof four);
            const sum_lanes value = __builtin_convertvector(four, sum_lanes), square = value * value;
            sum += value;
            fourth += square * square;
        }
        for (; i < count; ++i) {
            const double value = term[i], square = value * value;
            sum[0] += value;
            fourth[0] += square * square;
        }
        memcpy(sums[2 * k], &sum, sizeof sum);
        memcpy(sums[2 * k + 1], &fourth, sizeof fourth);
    }
}

void ss_terms_add(const float *i1, const float *i2, const float *mu1, const float *mu2, const float *s11,
                  const float *s22, const float *s12, size_t n, double sums[6][ss_sum_lanes])
{
    float terms[3][ss_terms_piece];
    for (size_t at = 0; at < n; at += ss_terms_piece) {
        const size_t count = n - at < ss_terms_piece ? n - at : ss_terms_piece;
        if (s11)
            terms_of(i1 + at, i2 + at, mu1 + at, mu2 + at, s11 + at, s22 + at, s12 + at, count, terms);
        else
            edge_terms_of(i1 + at, i2 + at, mu1 + at, mu2 + at, count, terms);
        add_terms((const float(*)[ss_terms_piece])terms, count, sums);
    }
}

void ss_terms_average(const double sums[6][ss_sum_lanes], size_t n, ss_averages *out)
{
    double total[6];
    for (int k = 0; k < 6; ++k) {
        total[k] = 0;
        for (int j = 0; j < ss_sum_lanes; ++j)
            total[k] += sums[k][j];
    }
    out->ssim[0] = total[0] / (double)n;
    out->ssim[1] = fourth_root(total[1] / (double)n);
    out->artefact[0] = total[2] / (double)n;
    out->artefact[1] = fourth_root(total[3] / (double)n);
    out->loss[0] = total[4] / (double)n;
    out->loss[1] = fourth_root(total[5] / (double)n);
}

/* Planes of the working space of one plane's comparison, the blur's space after them. */
enum { work_planes = 6 };

/* One plane's comparison at one scale; without the squares' and product's blurs where
 * `ssim` is 0. */
static void compare_plane(const float *i1, const float *i2, int width, int height, int ssim, float *work,
                          ss_averages *out)
{
    const size_t n = pixels_of(width, height);
    float *mu1 = work, *mu2 = work + n, *s11 = work + 2 * n, *s22 = work + 3 * n, *s12 = work + 4 * n;
    float *product = work + 5 * n, *space = work + work_planes * n;
    ss_blur(i1, mu1, space, width, height);
    ss_blur(i2, mu2, space, width, height);
    double sums[6][ss_sum_lanes] = {{0}};
    if (!ssim) {
        ss_terms_add(i1, i2, mu1, mu2, NULL, NULL, NULL, n, sums);
        ss_terms_average((const double(*)[ss_sum_lanes])sums, n, out);
        return;
    }
    ss_multiply(i1, i1, product, n);
    ss_blur(product, s11, space, width, height);
    ss_multiply(i2, i2, product, n);
    ss_blur(product, s22, space, width, height);
    ss_multiply(i1, i2, product, n);
    ss_blur(product, s12, space, width, height);
    ss_terms_add(i1, i2, mu1, mu2, s11, s22, s12, n, sums);
    ss_terms_average((const double(*)[ss_sum_lanes])sums, n, out);
}

/* The ss_averages of all three planes at scale `scale` of `scales`; `xyb` holds six planes
 * of the scale's size, `work` the comparison's space. */
static void compare_scale(const rgb *reference, const rgb *distorted, int scale, int scales, float *xyb, float *work,
                          ss_averages out[3])
{
    const size_t n = pixels_of(reference->width, reference->height);
    float *a[3] = {xyb, xyb + n, xyb + 2 * n}, *b[3] = {xyb + 3 * n, xyb + 4 * n, xyb + 5 * n};
    if (reference->step == 3) {
        ss_xyb_interleaved(reference->c[0], n, a);
        ss_xyb_interleaved(distorted->c[0], n, b);
    } else {
        ss_xyb_apart(reference->c, n, a);
        ss_xyb_apart(distorted->c, n, b);
    }
    for (int c = 0; c < 3; ++c)
        compare_plane(a[c], b[c], reference->width, reference->height, ss_metric_weighs_ssim(c, scale, scales), work,
                      &out[c]);
}

int ss_metric_weighs_ssim(int xyb_plane, int scale, int scales)
{
    const double *plane_scale = weights + 6 * (scales * xyb_plane + scale);
    return plane_scale[0] != 0 || plane_scale[3] != 0;
}

double ss_metric_score(const ss_averages measured[ss_metric_scales][3], int scales)
{
    double sum = 0;
    int i = 0;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < scales; ++s)
            for (int norm = 0; norm < 2; ++norm) {
                const ss_averages *a = &measured[s][c];
                sum += weights[i++] * fabs(a->ssim[norm]);
                sum += weights[i++] * fabs(a->artefact[norm]);
                sum += weights[i++] * fabs(a->loss[norm]);
            }
    double x = sum * 0.9562382616834844;
    x = 2.326765642916932 * x - 0.020884521182843837 * x * x + 6.248496625763138e-05 * x * x * x;
    return x > 0 ? 100.0 - 10.0 * pow(x, 0.6276336467831387) : 100.0;
}

/* Where a comparison of a width x height pair keeps its planes: both pictures at the
 * current smaller scale (two buffers in turn, each scale smaller than the one before),
 * their XYB planes, then the comparison's space. */
typedef struct layout {
    size_t half, quarter, xyb, work, total;
} layout;

static layout layout_for(int width, int height)
{
    layout l;
    l.half = 0;
    l.quarter = l.half + 6 * pixels_of((width + 1) / 2, (height + 1) / 2);
    l.xyb = l.quarter + 6 * pixels_of((width + 3) / 4, (height + 3) / 4);
    l.work = l.xyb + 6 * pixels_of(width, height);
    l.total = l.work + work_planes * pixels_of(width, height) + ss_blur_space(width, height);
    return l;
}

/* How many scales the metric measures of a width x height picture: a scale is halved
 * while it is at least 8 pixels each way. */
static int scales_of(int width, int height)
{
    int scales = 1;
    for (; scales < ss_metric_scales && width >= 8 && height >= 8; ++scales) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
    }
    return scales;
}

double ss_ssimulacra2_within(ss_floats *space, const float *reference, const float *distorted, int width,
                             int height)
{
    ss_blur_init_once();
    if (width < 8 || height < 8)
        return 100;
    const layout l = layout_for(width, height);
    float *memory = ss_floats_reserve(space, l.total);
    /* Out of memory the images can't be told alike: a score no caller accepts. */
    if (!memory)
        return -1;
    ss_averages measured[ss_metric_scales][3];
    rgb a = interleaved(reference, width, height), b = interleaved(distorted, width, height);
    const int count = scales_of(width, height);
    int scales = 0;
    while (scales < ss_metric_scales) {
        compare_scale(&a, &b, scales, count, memory + l.xyb, memory + l.work, measured[scales]);
        ++scales;
        if (a.width < 8 || a.height < 8 || scales == ss_metric_scales)
            break;
        float *next = memory + (scales % 2 ? l.half : l.quarter);
        const size_t smaller = pixels_of((a.width + 1) / 2, (a.height + 1) / 2);
        a = downsample(&a, next);
        b = downsample(&b, next + 3 * smaller);
    }
    return ss_metric_score((const ss_averages(*)[3])measured, scales);
}

double ss_ssimulacra2_rgb(const float *reference, const float *distorted, int width, int height)
{
    ss_floats space = {NULL, 0};
    const double score = ss_ssimulacra2_within(&space, reference, distorted, width, height);
    ss_floats_free(&space);
    return score;
}
