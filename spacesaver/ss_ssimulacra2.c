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

enum { scale_count = 6 };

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

typedef struct image {
    int width, height;
    float *pixels; /* interleaved linear RGB */
} image;

typedef struct planes {
    size_t count;
    float *p[3]; /* X, Y, B */
} planes;

/* Half the size, each pixel the mean of a 2 x 2 square, the last column and row repeated. */
static image downsample(const image *in)
{
    image out = {(in->width + 1) / 2, (in->height + 1) / 2, NULL};
    out.pixels = malloc(sizeof(float) * 3 * (size_t)out.width * (size_t)out.height);
    if (!out.pixels)
        return out;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx < in->width ? 2 * x + dx : in->width - 1;
                        const int sy = 2 * y + dy < in->height ? 2 * y + dy : in->height - 1;
                        sum += in->pixels[3 * ((size_t)sy * (size_t)in->width + (size_t)sx) + (size_t)c];
                    }
                out.pixels[3 * ((size_t)y * (size_t)out.width + (size_t)x) + (size_t)c] = sum / 4;
            }
    return out;
}

/* The cube root of a non-negative number to float precision: the library's cbrtf takes a
 * fifth of the whole metric's time. A guess from the exponent bits, then two Halley steps,
 * each tripling the correct digits. */
static float cube_root(float x)
{
    if (x <= 0)
        return 0;
    union {
        float f;
        uint32_t bits;
    } guess = {x};
    guess.bits = guess.bits / 3 + 709921077u;
    double y = guess.f;
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y *= (cube + 2.0 * x) / (2.0 * cube + x);
    }
    return (float)y;
}

SS_FUSED static void to_xyb(const image *in, planes *out)
{
    const float beta = 0.0037930734f;
    const float root_beta = cube_root(beta);
    for (size_t i = 0; i < out->count; ++i) {
        const float r = in->pixels[3 * i], g = in->pixels[3 * i + 1], b = in->pixels[3 * i + 2];
        float m0 = 0.3f * r + 0.622f * g + 0.078f * b + beta;
        float m1 = 0.23f * r + 0.692f * g + 0.078f * b + beta;
        float m2 = 0.24342269f * r + 0.20476745f * g + 0.55180985f * b + beta;
        m0 = cube_root(m0) - root_beta;
        m1 = cube_root(m1) - root_beta;
        m2 = cube_root(m2) - root_beta;
        const float x = (m0 - m1) / 2, y = (m0 + m1) / 2;
        out->p[0][i] = 14 * x + 0.42f;
        out->p[1][i] = y + 0.01f;
        out->p[2][i] = (m2 - y) + 0.55f;
    }
}

/* The six averages of one plane at one scale: SSIM error, artefact and detail loss, each
 * as a mean and as a 4-norm. */
typedef struct averages {
    double ssim[2], artefact[2], loss[2];
} averages;

static double fourth_root(double value)
{
    return sqrt(sqrt(value));
}

/* Planes of the working space of one plane's comparison, and the blur's state after them. */
enum { work_planes = 7 };

SS_FUSED static void compare_plane(const float *i1, const float *i2, int width, int height, float *work, averages *out)
{
    const size_t n = (size_t)width * (size_t)height;
    float *mu1 = work, *mu2 = work + n, *s11 = work + 2 * n, *s22 = work + 3 * n, *s12 = work + 4 * n;
    float *product = work + 5 * n, *scratch = work + 6 * n, *state = work + work_planes * n;
    ss_blur(i1, mu1, scratch, state, width, height);
    ss_blur(i2, mu2, scratch, state, width, height);
    for (size_t i = 0; i < n; ++i)
        product[i] = i1[i] * i1[i];
    ss_blur(product, s11, scratch, state, width, height);
    for (size_t i = 0; i < n; ++i)
        product[i] = i2[i] * i2[i];
    ss_blur(product, s22, scratch, state, width, height);
    for (size_t i = 0; i < n; ++i)
        product[i] = i1[i] * i2[i];
    ss_blur(product, s12, scratch, state, width, height);
    double sums[6] = {0};
    for (size_t i = 0; i < n; ++i) {
        const float m1 = mu1[i], m2 = mu2[i];
        const float mean_difference = (m1 - m2) * (m1 - m2);
        const float numerator = 2 * (s12[i] - m1 * m2) + 0.0009f;
        const float denominator = (s11[i] - m1 * m1) + (s22[i] - m2 * m2) + 0.0009f;
        float d = 1 - (1 - mean_difference) * (numerator / denominator);
        if (d < 0)
            d = 0;
        const float edge = (1 + fabsf(i2[i] - m2)) / (1 + fabsf(i1[i] - m1)) - 1;
        const float artefact = edge > 0 ? edge : 0, loss = edge < 0 ? -edge : 0;
        const double values[3] = {d, artefact, loss};
        for (int k = 0; k < 3; ++k) {
            const double square = values[k] * values[k];
            sums[2 * k] += values[k];
            sums[2 * k + 1] += square * square;
        }
    }
    out->ssim[0] = sums[0] / (double)n;
    out->ssim[1] = fourth_root(sums[1] / (double)n);
    out->artefact[0] = sums[2] / (double)n;
    out->artefact[1] = fourth_root(sums[3] / (double)n);
    out->loss[0] = sums[4] / (double)n;
    out->loss[1] = fourth_root(sums[5] / (double)n);
}

static void release_planes(planes *p)
{
    for (int c = 0; c < 3; ++c)
        free(p->p[c]);
}

static int allocate(planes *p, size_t count)
{
    p->count = count;
    for (int c = 0; c < 3; ++c)
        p->p[c] = malloc(sizeof(float) * count);
    return p->p[0] && p->p[1] && p->p[2];
}

/* The averages of all three planes at one scale; 0 when out of memory. */
static int compare_scale(const image *reference, const image *distorted, averages out[3])
{
    const size_t n = (size_t)reference->width * (size_t)reference->height;
    planes a = {0}, b = {0};
    float *work = malloc(sizeof(float) * (work_planes * n + ss_blur_state_rows * (size_t)reference->width));
    int ok = work && allocate(&a, n) && allocate(&b, n);
    if (ok) {
        to_xyb(reference, &a);
        to_xyb(distorted, &b);
        for (int c = 0; c < 3; ++c)
            compare_plane(a.p[c], b.p[c], reference->width, reference->height, work, &out[c]);
    }
    release_planes(&a);
    release_planes(&b);
    free(work);
    return ok;
}

static double score_of(averages measured[scale_count][3], int scales)
{
    double sum = 0;
    int i = 0;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < scales; ++s)
            for (int norm = 0; norm < 2; ++norm) {
                const averages *a = &measured[s][c];
                sum += weights[i++] * fabs(a->ssim[norm]);
                sum += weights[i++] * fabs(a->artefact[norm]);
                sum += weights[i++] * fabs(a->loss[norm]);
            }
    double x = sum * 0.9562382616834844;
    x = 2.326765642916932 * x - 0.020884521182843837 * x * x + 6.248496625763138e-05 * x * x * x;
    return x > 0 ? 100.0 - 10.0 * pow(x, 0.6276336467831387) : 100.0;
}

static image copy_of(const float *pixels, int width, int height)
{
    image copy = {width, height, malloc(sizeof(float) * 3 * (size_t)width * (size_t)height)};
    if (copy.pixels)
        memcpy(copy.pixels, pixels, sizeof(float) * 3 * (size_t)width * (size_t)height);
    return copy;
}

double ss_ssimulacra2_rgb(const float *reference, const float *distorted, int width, int height)
{
    ss_blur_init_once();
    if (width < 8 || height < 8)
        return 100;
    averages measured[scale_count][3];
    image a = copy_of(reference, width, height), b = copy_of(distorted, width, height);
    int scales = 0, failed = 0;
    while (scales < scale_count) {
        if (!a.pixels || !b.pixels || !compare_scale(&a, &b, measured[scales])) {
            failed = 1;
            break;
        }
        ++scales;
        if (a.width < 8 || a.height < 8 || scales == scale_count)
            break;
        image smaller_a = downsample(&a), smaller_b = downsample(&b);
        free(a.pixels);
        free(b.pixels);
        a = smaller_a;
        b = smaller_b;
    }
    free(a.pixels);
    free(b.pixels);
    /* Out of memory the images can't be told alike: a score no caller accepts. */
    return failed ? -1 : score_of(measured, scales);
}
