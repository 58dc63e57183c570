#include "KorveloCore/Photos/CR3Preview.h"
