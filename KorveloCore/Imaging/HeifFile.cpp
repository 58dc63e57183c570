/*
 * Opens HEIF files through a module function looked up once, and gives null when that function is
 * missing.
 */
#include "KorveloCore/Imaging/HeifFile.h"

#include "Platform/Process/LazyModule.h"

std::unique_ptr<HeifFile> HeifFile::open(const QString &path)
{
    static const auto open = LazyModule::function<HeifFile *(const QString &path)>("korvelo-heif", "korveloOpenHeifFile");
    if (!open)
        return nullptr;
    return std::unique_ptr<HeifFile>(open(path));
}
