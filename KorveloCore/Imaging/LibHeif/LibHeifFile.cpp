#include "KorveloCore/Imaging/LibHeif/LibHeifFile.h"

#include <QFile>

#include <libheif/heif.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// libheif reads a file through a stream, a few bytes at a time with a seek between boxes.
// Its own file stream drops its buffer at every seek, and a phone's HEIC took thousands of
// system calls to parse; this stream keeps a window of the file and reads ahead from
// wherever libheif asks. It must outlive the context that reads through it; libheif
// reads through it one call at a time, under its own lock where it decodes a grid's tiles
// on several threads.
class HeifFileStream
{
public:
    explicit HeifFileStream(const QString &path) : m_file(path)
    {
        if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            m_size = m_file.size();
    }
    HeifFileStream(const HeifFileStream &) = delete;
    HeifFileStream &operator=(const HeifFileStream &) = delete;

    bool isOpen() const { return m_size > 0; }

    static const heif_reader reader;

private:
    static constexpr qint64 window = 64 * 1024;

    static HeifFileStream &of(void *userdata) { return *static_cast<HeifFileStream *>(userdata); }
    static int64_t position(void *userdata) { return of(userdata).m_position; }
    static int read(void *data, size_t size, void *userdata) { return of(userdata).read(static_cast<char *>(data), qint64(size)) ? 0 : 1; }
    static int seek(int64_t position, void *userdata)
    {
        HeifFileStream &stream = of(userdata);
        if (position < 0 || position > stream.m_size)
            return 1;
        stream.m_position = position;
        return 0;
    }
    static heif_reader_grow_status waitForFileSize(int64_t target, void *userdata)
    {
        return target <= of(userdata).m_size ? heif_reader_grow_status_size_reached
                                             : heif_reader_grow_status_size_beyond_eof;
    }

    bool readAt(qint64 offset, char *into, qint64 size)
    {
        return ::pread(m_file.handle(), into, size_t(size), off_t(offset)) == ssize_t(size);
    }

    bool read(char *into, qint64 size)
    {
        if (size < 0 || m_position > m_size - size)
            return false;
        const bool inWindow = m_position >= m_windowStart && m_position + size <= m_windowStart + m_window.size();
        if (!inWindow && size >= window) {
            if (!readAt(m_position, into, size))
                return false;
            m_position += size;
            return true;
        }
        if (!inWindow) {
            m_window.resize(std::min(window, m_size - m_position));
            if (!readAt(m_position, m_window.data(), m_window.size()))
                return false;
            m_windowStart = m_position;
        }
        std::memcpy(into, m_window.constData() + (m_position - m_windowStart), size_t(size));
        m_position += size;
        return true;
    }

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_position = 0;
    QByteArray m_window;
    qint64 m_windowStart = 0;
};

const heif_reader HeifFileStream::reader{1, &HeifFileStream::position, &HeifFileStream::read, &HeifFileStream::seek,
                                         &HeifFileStream::waitForFileSize};

struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};

struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};

using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

QSize shownSize(const Handle &handle)
{
    return QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
}

// One image of the file, with the container's transforms applied.
QImage decoded(const Handle &handle)
{
    heif_image *raw = nullptr;
    if (heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, ImageRelease> image(raw);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0)
        return {};
    // The plane belongs to libheif's image, which goes away on return: copy it.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
}

} // namespace

struct LibHeifFile::Context
{
    explicit Context(const QString &path) : stream(path), context(heif_context_alloc()) {}
    ~Context()
    {
        // The handles refer into the context: they go first.
        thumbnails.clear();
        primary.reset();
        heif_context_free(context);
    }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    HeifFileStream stream;
    heif_context *context;
    Handle primary;
    std::vector<Handle> thumbnails;
};

std::unique_ptr<LibHeifFile> LibHeifFile::open(const QString &path)
{
    auto heif = std::make_unique<Context>(path);
    // Reading the file parses its boxes only; nothing is decoded until asked.
    if (!heif->context || !heif->stream.isOpen()
        || heif_context_read_from_reader(heif->context, &HeifFileStream::reader, &heif->stream, nullptr).code
            != heif_error_Ok)
        return nullptr;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(heif->context, &primary).code != heif_error_Ok)
        return nullptr;
    heif->primary.reset(primary);
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    const int listed = count > 0 ? heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count) : 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &thumbnail).code == heif_error_Ok)
            heif->thumbnails.emplace_back(thumbnail);
    }
    return std::unique_ptr<LibHeifFile>(new LibHeifFile(std::move(heif)));
}

LibHeifFile::LibHeifFile(std::unique_ptr<Context> context) : m_context(std::move(context)) {}

LibHeifFile::~LibHeifFile() = default;

QSize LibHeifFile::size() const
{
    return shownSize(m_context->primary);
}

QSize LibHeifFile::codedSize() const
{
    return QSize(heif_image_handle_get_ispe_width(m_context->primary.get()),
                 heif_image_handle_get_ispe_height(m_context->primary.get()));
}

QList<QSize> LibHeifFile::thumbnailSizes() const
{
    QList<QSize> sizes;
    for (const Handle &thumbnail : m_context->thumbnails)
        sizes.append(shownSize(thumbnail));
    return sizes;
}

QImage LibHeifFile::picture()
{
    return decoded(m_context->primary);
}

QImage LibHeifFile::thumbnail(qsizetype index)
{
    if (index < 0 || size_t(index) >= m_context->thumbnails.size())
        return {};
    return decoded(m_context->thumbnails[size_t(index)]);
}

// The module's entry point for HeifFile::open: the caller owns the file it gets.
extern "C" HeifFile *korveloOpenHeifFile(const QString &path)
{
    return LibHeifFile::open(path).release();
}
