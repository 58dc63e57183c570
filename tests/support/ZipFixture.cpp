/*
 * Builds small zip archives through libzip and can then falsify the size an entry declares.
 * write() queues the entries and lets zip_close() produce the file; setDeclaredSize() works on the
 * finished bytes without libzip. Both use ASSERT macros, which end only the function they stand
 * in, so a caller carries on after a failure.
 */
#include "tests/support/ZipFixture.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <zip.h>

namespace ZipFixture {

void write(const QString &path, const QList<File> &files)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << code;
    for (const File &file : files) {
        const QByteArray name = file.name.toUtf8();
        if (file.name.endsWith('/')) {
            ASSERT_GE(zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
            continue;
        }
        // The bytes live in `files` until zip_close() has written them.
        zip_source_t *source = zip_source_buffer(archive, file.bytes.constData(), zip_uint64_t(file.bytes.size()), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

void setDeclaredSize(const QString &path, const QString &name, quint32 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray wanted = name.toUtf8();
    int patched = 0;
    struct Header
    {
        const char *signature;
        int nameLengthAt;
        int nameAt;
        int sizeAt;
    };
    // Offsets count from the start of each signature. The local header and the central directory
    // entry hold the same fields at different places, so each has its own row.
    const Header headers[] = {{"PK\x03\x04", 26, 30, 22}, {"PK\x01\x02", 28, 46, 24}};
    for (const Header &header : headers) {
        // The search covers the whole file, so a signature may also turn up inside packed data;
        // the name comparison below weeds out such chance matches.
        for (qsizetype at = bytes.indexOf(header.signature); at >= 0; at = bytes.indexOf(header.signature, at + 4)) {
            const quint16 nameLength = qFromLittleEndian<quint16>(bytes.constData() + at + header.nameLengthAt);
            // The header's own length sets how much is compared, so "a.txt" doesn't match an entry
            // called "a.txt.bak".
            if (bytes.mid(at + header.nameAt, nameLength) != wanted)
                continue;
            qToLittleEndian<quint32>(size, bytes.data() + at + header.sizeAt);
            ++patched;
        }
    }
    // One local header and one central entry must match. A name that is missing or present twice
    // fails here, before the file is touched.
    ASSERT_EQ(patched, 2);
    // Reading left the position at the end. The patch keeps the length unchanged, so writing from
    // the start replaces the old content exactly.
    file.seek(0);
    file.write(bytes);
}

} // namespace ZipFixture
