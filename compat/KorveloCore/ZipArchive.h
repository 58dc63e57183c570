#include "KorveloCore/Support/ZipArchive.h"
