#include "KorveloCore/Metadata/CameraRating_Tiff.h"
