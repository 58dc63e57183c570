#include "KorveloCore/ContentCredentials/C2PA.h"
