#include "KorveloCore/Imaging/PropertyValue.h"
