#include "KorveloCore/Metadata/CameraRating.h"
