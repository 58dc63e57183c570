// ImageDecoders' camera RAW work through LibRaw, inside the RAW module (LazyModule), which
// a launch never loads.

#include "KorveloCore/Imaging/LibRaw/LibRawFile.h"

#include "KorveloCore/Support/FileHead.h"
#include "KorveloCore/Support/PixelBudget.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <libraw/libraw.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ignoreDataError(void *, const char *, const int)
{
}

std::unique_ptr<LibRaw> openRaw(const QString &path)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(ignoreDataError, nullptr);
    try {
        if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    return raw;
}

// A file for LibRaw's parsers, read from memory: the head read already, then blocks read
// with pread where a parser looks beyond it. LibRaw's own file stream asks the kernel for
// a seek before every tag and a read after it; here a seek only sets a number. It behaves
// as that stream does otherwise (a position past the end is allowed, one before the start
// refused), and the text reads that a few makers' parsers use go to that stream itself,
// at the same position, so every parser reads what it read before.
class HeadStream : public LibRaw_abstract_datastream
{
public:
    HeadStream(const QString &path, const FileHead &head) : m_name(QFile::encodeName(path)), m_head(head.bytes)
    {
        // The size the head read found; else the file is opened here, as LibRaw's stream
        // opens it when it is made.
        m_size = head.fileSize;
        if (m_size < 0)
            m_size = openedSize();
    }

    ~HeadStream() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int valid() override { return m_size >= 0; }

    int read(void *into, size_t size, size_t count) override
    {
        const qint64 wanted = qint64(size * count);
        qint64 done = 0;
        while (done < wanted) {
            const QByteArrayView held = heldFromPosition();
            if (held.isEmpty())
                break;
            const qint64 step = std::min<qint64>(held.size(), wanted - done);
            std::memcpy(static_cast<char *>(into) + done, held.data(), size_t(step));
            done += step;
            m_position += step;
        }
        return int(done / qint64(size > 0 ? size : 1));
    }

    int seek(INT64 offset, int whence) override
    {
        const qint64 base = whence == SEEK_CUR ? m_position : whence == SEEK_END ? m_size : 0;
        if (base + offset < 0)
            return 1;
        m_position = base + offset;
        return 0;
    }

    INT64 tell() override { return m_position; }
    INT64 size() override { return m_size; }
    int eof() override { return heldFromPosition().isEmpty(); }

    int get_char() override
    {
        const QByteArrayView held = heldFromPosition();
        if (held.isEmpty())
            return -1;
        ++m_position;
        return uchar(held.front());
    }

    char *gets(char *text, int size) override
    {
        LibRaw_file_datastream &stream = textStream();
        char *read = stream.gets(text, size);
        m_position = stream.tell();
        return read;
    }

    int scanf_one(const char *format, void *value) override
    {
        LibRaw_file_datastream &stream = textStream();
        const int read = stream.scanf_one(format, value);
        m_position = stream.tell();
        return read;
    }

    void *make_jas_stream() override { return textStream().make_jas_stream(); }
    const char *fname() override { return m_name.constData(); }

private:
    static constexpr qint64 blockBytes = 64 * 1024;

    qint64 openedSize()
    {
        struct stat status = {};
        if (!opened() || ::fstat(m_fd, &status) != 0)
            return -1;
        return status.st_size;
    }

    bool opened()
    {
        if (m_fd < 0)
            m_fd = ::open(m_name.constData(), O_RDONLY | O_CLOEXEC);
        return m_fd >= 0;
    }

    // The bytes held from the position on: the head's, else the block read around it. Empty
    // at the end of the file and when it can't be read.
    QByteArrayView heldFromPosition()
    {
        if (m_position >= m_size)
            return {};
        if (m_position < m_head.size())
            return m_head.sliced(qsizetype(m_position));
        if (m_position < m_blockStart || m_position >= m_blockStart + m_blockSize)
            readBlock();
        if (m_position < m_blockStart || m_position >= m_blockStart + m_blockSize)
            return {};
        return QByteArrayView(m_block.get() + (m_position - m_blockStart), qsizetype(m_blockStart + m_blockSize - m_position));
    }

    void readBlock()
    {
        m_blockSize = 0;
        if (!opened())
            return;
        if (!m_block)
            m_block = std::make_unique_for_overwrite<char[]>(blockBytes);
        m_blockStart = m_position;
        ssize_t got = 0;
        do
            got = ::pread(m_fd, m_block.get(), size_t(std::min(blockBytes, m_size - m_position)), off_t(m_position));
        while (got < 0 && errno == EINTR);
        m_blockSize = std::max<ssize_t>(got, 0);
    }

    LibRaw_file_datastream &textStream()
    {
        if (!m_text)
            m_text = std::make_unique<LibRaw_file_datastream>(m_name.constData());
        m_text->seek(m_position, SEEK_SET);
        return *m_text;
    }

    QByteArray m_name;
    QByteArrayView m_head;
    qint64 m_size = -1;
    qint64 m_position = 0;
    int m_fd = -1;
    std::unique_ptr<char[]> m_block;
    qint64 m_blockStart = 0;
    qint64 m_blockSize = 0;
    std::unique_ptr<LibRaw_file_datastream> m_text;
};

// The LibRaws that read sizes, kept for reuse while a batch of reads lasts: one is 750 KB,
// which a fresh one for every file would have the kernel map, clear and unmap again for
// every photo; kept beyond the batch, they would hold megabytes nobody needs. Reading
// starts by clearing what the file before left (open_datastream recycles).
struct SizeReaders
{
    std::mutex lock; // guards the members below
    int batches = 0;
    std::vector<std::unique_ptr<LibRaw>> idle;

    std::unique_ptr<LibRaw> take()
    {
        {
            const std::scoped_lock guard(lock);
            if (!idle.empty()) {
                std::unique_ptr<LibRaw> raw = std::move(idle.back());
                idle.pop_back();
                return raw;
            }
        }
        auto made = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        made->set_dataerror_handler(ignoreDataError, nullptr);
        return made;
    }

    // Outside a batch the reader is let go, after the lock.
    void giveBack(std::unique_ptr<LibRaw> &raw)
    {
        const std::scoped_lock guard(lock);
        if (batches > 0)
            idle.push_back(std::move(raw));
    }

    void setBatch(bool begins)
    {
        std::vector<std::unique_ptr<LibRaw>> released;
        const std::scoped_lock guard(lock);
        batches += begins ? 1 : -1;
        if (batches == 0)
            released.swap(idle);
    }
};

// Deliberately never destroyed: readers may be given back while the program exits.
SizeReaders &sizeReaders()
{
    static auto *readers = new SizeReaders;
    return *readers;
}

} // namespace

extern "C" QImage korveloRawRendering(const QString &path, bool halfSize, bool stored)
{
    auto raw = openRaw(path);
    if (!raw || !PixelBudget::isPlausible(raw->imgdata.sizes.width, raw->imgdata.sizes.height, QFileInfo(path).size() * 4))
        return {};
    raw->imgdata.params.half_size = halfSize ? 1 : 0;
    if (stored)
        raw->imgdata.params.user_flip = 0;
    raw->imgdata.params.use_camera_wb = 1;
    try {
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        libraw_processed_image_t *processed = raw->dcraw_make_mem_image(&error);
        if (!processed)
            return {};
        std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> owner(
            processed, [](libraw_processed_image_t *image) { LibRaw::dcraw_clear_mem(image); });
        if (processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 || processed->bits != 8)
            return {};
        // The picture keeps LibRaw's pixels and frees them with itself: a copy of a camera's
        // whole rendering would cost tens of megabytes and as many page faults.
        QImage picture(processed->data, processed->width, processed->height, processed->width * 3, QImage::Format_RGB888,
                       [](void *image) { LibRaw::dcraw_clear_mem(static_cast<libraw_processed_image_t *>(image)); },
                       owner.release());
        picture.setColorSpace(QColorSpace::SRgb);
        return picture;
    } catch (...) {
        return {};
    }
}

extern "C" std::optional<QSize> korveloRawSize(const QString &path, const FileHead &head)
{
    std::unique_ptr<LibRaw> reader = sizeReaders().take();
    LibRaw &raw = *reader;
    HeadStream stream(path, head);
    std::optional<QSize> size;
    try {
        if (raw.open_datastream(&stream) == LIBRAW_SUCCESS) {
            // The size dcraw_process renders at: pixel aspect and rotated sensors applied,
            // the picture left in stored orientation as `file` leaves it.
            raw.imgdata.params.user_flip = 0;
            if (raw.adjust_sizes_info_only() == LIBRAW_SUCCESS && raw.imgdata.sizes.iwidth != 0
                && raw.imgdata.sizes.iheight != 0)
                size = QSize(raw.imgdata.sizes.iwidth, raw.imgdata.sizes.iheight);
        }
    } catch (...) {
        size.reset();
    }
    // Nothing may point into the stream once it is gone.
    raw.recycle();
    sizeReaders().giveBack(reader);
    return size;
}

extern "C" void korveloRawSizeBatch(bool begins)
{
    sizeReaders().setBatch(begins);
}

extern "C" std::optional<QSize> korveloRawPreviewSize(const QString &path)
{
    const auto raw = openRaw(path);
    if (!raw || raw->imgdata.thumbnail.twidth == 0 || raw->imgdata.thumbnail.theight == 0)
        return std::nullopt;
    return QSize(raw->imgdata.thumbnail.twidth, raw->imgdata.thumbnail.theight);
}

extern "C" LibRawFile::Preview korveloRawPreview(const QString &path)
{
    const auto raw = openRaw(path);
    if (!raw)
        return {};
    try {
        if (raw->unpack_thumb() != LIBRAW_SUCCESS)
            return {};
    } catch (...) {
        return {};
    }
    const libraw_thumbnail_t &thumb = raw->imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0)
        return {};
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG)
        return {QByteArray(thumb.thumb, qsizetype(thumb.tlength)), {}};
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3
        && qint64(thumb.twidth) * thumb.theight * 3 <= qint64(thumb.tlength))
        return {{},
                QImage(reinterpret_cast<const uchar *>(thumb.thumb), thumb.twidth, thumb.theight, thumb.twidth * 3,
                       QImage::Format_RGB888)
                    .copy()};
    return {};
}
