#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
