#include "KorveloCore/Photos/FolderListing.h"
