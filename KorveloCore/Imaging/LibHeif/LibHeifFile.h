#pragma once

#include "KorveloCore/Imaging/HeifFile.h"

// HeifFile's reading through libheif, inside the HEIF module.
class LibHeifFile final : public HeifFile
{
public:
    // None when the file can't be opened or its boxes don't parse.
    static std::unique_ptr<LibHeifFile> open(const QString &path);
    ~LibHeifFile() override;

    QSize size() const override;
    QSize codedSize() const override;
    QList<QSize> thumbnailSizes() const override;
    QImage picture() override;
    QImage thumbnail(qsizetype index) override;

private:
    struct Context;
    explicit LibHeifFile(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};
