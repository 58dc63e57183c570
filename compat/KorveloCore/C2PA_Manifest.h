#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"
