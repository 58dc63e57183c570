#include "KorveloCore/Photos/FileOps.h"
