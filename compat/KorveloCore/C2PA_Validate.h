#include "KorveloCore/ContentCredentials/C2PA_Validate.h"
