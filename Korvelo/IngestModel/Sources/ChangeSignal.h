#pragma once

// The one way the ingest's observable objects change a value: the views redraw on every
// change signal, so a signal goes out only when the value really changed.
namespace ChangeSignal {

// Sets `member` to `value` and emits `changed` of `object` when they differed; says
// whether they did.
template <typename Object, typename T>
bool assign(Object &object, T &member, const T &value, void (Object::*changed)())
{
    if (member == value)
        return false;
    member = value;
    emit(object.*changed)();
    return true;
}

} // namespace ChangeSignal
