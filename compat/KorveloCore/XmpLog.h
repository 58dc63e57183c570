#include "KorveloCore/Metadata/XmpLog.h"
