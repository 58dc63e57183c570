#include "Korvelo/MainWindow/MainWindow.h"
