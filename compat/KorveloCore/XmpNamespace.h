#include "KorveloCore/Metadata/XmpNamespace.h"
