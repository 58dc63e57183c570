#include "KorveloCore/ContentCredentials/Provenance.h"
