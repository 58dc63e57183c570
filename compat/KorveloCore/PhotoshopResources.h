#include "KorveloCore/FileFormats/PhotoshopResources.h"
