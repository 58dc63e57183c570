#include "Korvelo/Output/SharedPrinter.h"

#include <QPrinter>

QPrinter &SharedPrinter::printer()
{
    static QPrinter printer;
    return printer;
}
