#include "KorveloCore/Metadata/IPTC.h"
