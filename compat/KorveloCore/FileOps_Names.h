#include "KorveloCore/Photos/FileOps_Names.h"
