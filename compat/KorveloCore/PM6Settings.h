#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
