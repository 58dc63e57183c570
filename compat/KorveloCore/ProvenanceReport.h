#include "KorveloCore/ContentCredentials/ProvenanceReport.h"
