#include "Korvelo/MainWindow/MainController.h"
