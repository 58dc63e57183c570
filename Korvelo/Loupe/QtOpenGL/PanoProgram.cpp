/*
 * Uploads up to two pictures into OpenGL textures and draws the view from them with a shader built
 * for the case in hand. setPicture() fills a slot with one RGBA texture or with three planes,
 * shrinking a picture that exceeds the largest texture. draw() then picks the program by the
 * layout, the lenses and the kind of each picture; programs are built when first needed and kept.
 * The context must be current for all of this, from the constructor to the destructor.
 */
#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(panoGlLog, "korvelo.pano360.gl")

// The texture units: the two pictures (RGBA or luma) first, then each one's Cb and Cr.
constexpr int chromaUnitOf[2] = {2, 4};

// Said once in the whole run, since each picture of a large recording would repeat it.
void tellShrunk(QSize picture, int largest)
{
    static bool told = false;
    if (!std::exchange(told, true))
        qCInfo(panoGlLog) << "a 360-degree picture of" << picture << "is shrunk to the largest texture," << largest;
}

// A limit of 0 or less counts as no limit.
bool beyond(QSize picture, int largest)
{
    return largest > 0 && (picture.width() > largest || picture.height() > largest);
}

// The planes shrunk to fit a texture, each on its own, the colour differences to half the
// luma's new size; the copy owns them.
YuvPlanes shrunk(const YuvPlanes &picture, int largest)
{
    // With a limit of 4096, a picture of 7680 by 3840 becomes 4096 by 2048 and its colour
    // differences 2048 by 1024. A very flat picture keeps at least one pixel each way.
    const QSize size = picture.size().scaled(largest, largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize chroma((size.width() + 1) / 2, (size.height() + 1) / 2);
    auto images = std::make_shared<std::array<QImage, 3>>();
    std::array<YuvPlanes::Plane, 3> planes;
    for (int i = 0; i < 3; ++i) {
        const QSize from = picture.planeSize(i);
        // Wraps the source's memory without copying it; the scaled picture is what is kept.
        const QImage plane(picture.plane(i).bits, from.width(), from.height(), picture.plane(i).stride, QImage::Format_Grayscale8);
        (*images)[size_t(i)] = plane.scaled(i == 0 ? size : chroma, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        planes[size_t(i)] = {(*images)[size_t(i)].constBits(), int((*images)[size_t(i)].bytesPerLine())};
    }
    // The plane pointers lead into these images, so the images are handed over with them to stay
    // alive as long.
    return YuvPlanes(size, planes, picture.matrix(), picture.fullRange(), std::move(images));
}

// From (Y, Cb, Cr, 1) as read from 8-bit textures (0 to 1) to RGB, as the recording's
// matrix and range define it.
QMatrix4x4 toRgb(YuvPlanes::Matrix matrix, bool fullRange)
{
    const float kr = matrix == YuvPlanes::Matrix::bt709 ? 0.2126f : 0.299f;
    const float kb = matrix == YuvPlanes::Matrix::bt709 ? 0.0722f : 0.114f;
    const float kg = 1 - kr - kb;
    // Luma to 0-1 and the colour differences to -0.5-0.5 first.
    const float lumaScale = fullRange ? 1 : 255.0f / 219;
    const float lumaOffset = fullRange ? 0 : -16.0f / 219;
    const float chromaScale = fullRange ? 1 : 255.0f / 224;
    const float chromaOffset = fullRange ? -128.0f / 255 : -128.0f / 224;
    // In limited range a luma byte of 16 gives 0 and 235 gives 1; a colour difference of 128 gives
    // 0 and 240 gives 0.5.
    const QMatrix4x4 normalised(lumaScale, 0, 0, lumaOffset, //
                                0, chromaScale, 0, chromaOffset, //
                                0, 0, chromaScale, chromaOffset, //
                                0, 0, 0, 1);
    // Red is Y + 2(1 - kr)Cr and blue is Y + 2(1 - kb)Cb; green follows by solving Y = kr R + kg G
    // + kb B for G.
    const QMatrix4x4 toColour(1, 0, 2 * (1 - kr), 0, //
                              1, -2 * kb * (1 - kb) / kg, -2 * kr * (1 - kr) / kg, 0, //
                              1, 2 * (1 - kb), 0, 0, //
                              0, 0, 0, 1);
    // The right-hand matrix acts first, so the range is undone before the colours are mixed.
    return toColour * normalised;
}

// The way the parameters draw pictures of those ways.
PanoShader::Way wayOf(const PanoParameters::Block &parameters, bool planar0, bool planar1)
{
    const auto &rows = parameters.rows;
    const auto number = [](float value) { return int(std::lround(value)); };
    PanoShader::Way way;
    // The rows hold floats, so whole numbers are rounded back, and the clamp keeps the result
    // among the layouts there are.
    way.layout = PanoShader::Way::Layout(std::clamp(number(rows[3].z), 0, 2));
    way.planar[0] = planar0;
    way.planar[1] = planar1;
    // The lens fields stay as constructed here, so that views of another layout don't get separate
    // programs for lens details.
    if (way.layout != PanoShader::Way::Layout::lenses)
        return way;
    way.lenses = std::clamp(number(rows[3].w), 0, PanoParameters::lensesAtMost);
    const bool packed = rows[5].w > 0.5f;
    for (int i = 0; i < way.lenses; ++i) {
        // Each lens takes six rows from row 6 on: lens 0 starts at 6, lens 1 at 12.
        const int b = 6 + 6 * i;
        way.models[i] = std::clamp(number(rows[b].x), 0, 2);
        // With the packed mark set, each lens reads picture 0 whatever its own row says.
        way.pictures[i] = rows[b + 2].w > 0.5f && !packed ? 1 : 0;
    }
    return way;
}

// What a viewer shows most: two fisheye lenses, each its own picture.
PanoShader::Way twoFisheyes()
{
    PanoShader::Way way;
    way.lenses = 2;
    way.models[0] = way.models[1] = 1;
    way.pictures[1] = 1;
    return way;
}

} // namespace

PanoProgram::PanoProgram()
{
    initializeOpenGLFunctions();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_largestTexture);
    // Builds one program at once, so that m_ready tells early whether the shaders build here.
    m_ready = programFor(twoFisheyes()) != nullptr;
    // A core profile draws nothing without a vertex array, even one that holds nothing.
    m_vertices.create();
    for (Slot &slot : m_slots) {
        for (int i = 0; i < 3; ++i) {
            glGenTextures(1, &slot.textures[i].name);
            glBindTexture(GL_TEXTURE_2D, slot.textures[i].name);
            // The colour differences are read as the RGBA conversion reads them: each one
            // for its two by two luma pixels.
            const GLint filter = i == 0 ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Needs the context current, which PanoCanvas's destructor sees to.
PanoProgram::~PanoProgram()
{
    for (const Slot &slot : m_slots) {
        for (const Texture &texture : slot.textures)
            glDeleteTextures(1, &texture.name);
    }
}

// A failed build is kept as a null entry, so later paints get null at once instead of compiling
// again.
QOpenGLShaderProgram *PanoProgram::programFor(const PanoShader::Way &way)
{
    if (const auto built = m_programs.find(way); built != m_programs.end())
        return built->second.get();
    const bool es = QOpenGLContext::currentContext()->isOpenGLES();
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, PanoShader::vertex(es))
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, PanoShader::fragment(es, way)) || !program->link()) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(panoGlLog) << "the 360-degree view's shader did not build; the view stays black:" << program->log();
        program.reset();
    }
    return m_programs.emplace(way, std::move(program)).first->second.get();
}

void PanoProgram::upload(Texture &texture, GLint internalFormat, GLenum format, QSize size, int rowLength, const void *pixels)
{
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // Rows start where the stride says, whatever their alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // OpenGL counts the row length in pixels: a plane 1000 wide with a stride of 1024 passes 1024,
    // and the last 24 of each row are skipped.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // With the same size and format the texture's storage is reused and only its contents change.
    if (size == texture.size && internalFormat == texture.internalFormat)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), format, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.width(), size.height(), 0, format, GL_UNSIGNED_BYTE, pixels);
    // These settings outlast the call and would skew later uploads in this context, so they go
    // back to OpenGL's defaults.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.size = size;
    texture.internalFormat = internalFormat;
}

void PanoProgram::setPicture(int slot, const QImage &picture)
{
    if (slot < 0 || slot > 1 || picture.isNull())
        return;
    QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (beyond(rgba.size(), m_largestTexture)) {
        tellShrunk(rgba.size(), m_largestTexture);
        rgba = rgba.scaled(m_largestTexture, m_largestTexture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    Slot &into = m_slots[slot];
    upload(into.textures[0], GL_RGBA8, GL_RGBA, rgba.size(), int(rgba.bytesPerLine() / 4), rgba.constBits());
    into.size = rgba.size();
    into.planar = false;
}

void PanoProgram::setPicture(int slot, const YuvPlanes &picture)
{
    if (slot < 0 || slot > 1 || picture.isNull())
        return;
    if (beyond(picture.size(), m_largestTexture)) {
        tellShrunk(picture.size(), m_largestTexture);
        // The shrunk copy fits the limit, so this calls itself once at most.
        setPicture(slot, shrunk(picture, m_largestTexture));
        return;
    }
    Slot &into = m_slots[slot];
    for (int i = 0; i < 3; ++i)
        upload(into.textures[i], GL_R8, GL_RED, picture.planeSize(i), picture.plane(i).stride, picture.plane(i).bits);
    into.size = picture.size();
    into.planar = true;
    into.toRgb = toRgb(picture.matrix(), picture.fullRange());
}

QSize PanoProgram::pictureSize(int slot) const
{
    return slot == 0 || slot == 1 ? m_slots[slot].size : QSize();
}

// Only the sizes go; the textures keep their storage, which the next pictures of the same size
// reuse.
void PanoProgram::clearPictures()
{
    m_slots[0].size = m_slots[1].size = QSize();
}

// Slot 0 takes units 0, 2 and 3, and slot 1 takes 1, 4 and 5.
void PanoProgram::bindSlot(int unit, const Slot &slot, int chromaUnit)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, slot.textures[0].name);
    for (int i = 1; i < 3; ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + chromaUnit + i - 1));
        glBindTexture(GL_TEXTURE_2D, slot.textures[i].name);
    }
}

void PanoProgram::draw(const PanoParameters::Block &parameters, QSize viewport)
{
    glViewport(0, 0, viewport.width(), viewport.height());
    // The early returns below leave the view this black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!hasPicture(0))
        return;
    // Without a second picture both places show the first, so no sampler is left without a
    // texture.
    const Slot *shown[2] = {&m_slots[0], hasPicture(1) ? &m_slots[1] : &m_slots[0]};
    QOpenGLShaderProgram *program = programFor(wayOf(parameters, shown[0]->planar, shown[1]->planar));
    if (!program)
        return;
    program->bind();
    program->setUniformValueArray("P", reinterpret_cast<const GLfloat *>(parameters.rows.data()), parameters.count, 4);
    program->setUniformValue("picture0", 0);
    program->setUniformValue("picture1", 1);
    program->setUniformValue("cb0", chromaUnitOf[0]);
    program->setUniformValue("cr0", chromaUnitOf[0] + 1);
    program->setUniformValue("cb1", chromaUnitOf[1]);
    program->setUniformValue("cr1", chromaUnitOf[1] + 1);
    const QMatrix4x4 toRgb[2] = {shown[0]->toRgb, shown[1]->toRgb};
    program->setUniformValueArray("toRgb", toRgb, 2);
    for (int i = 0; i < 2; ++i)
        bindSlot(i, *shown[i], chromaUnitOf[i]);
    m_vertices.bind();
    // No vertex data is supplied: the vertex shader has to place the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m_vertices.release();
    // Counting down leaves unit 0 active, which is OpenGL's default.
    for (int unit = 5; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    program->release();
}
