#include "Korvelo/Common/Desktop/Beep.h"

#include <QApplication>

namespace {

std::function<void()> &listener()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void Beep::sound()
{
    if (listener())
        listener()();
    else
        QApplication::beep();
}

void Beep::setListener(std::function<void()> listener)
{
    ::listener() = std::move(listener);
}
