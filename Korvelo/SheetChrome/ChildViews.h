#pragma once

#include <functional>

class QWidget;

// What the chrome's hand-laid views (the window root, the sheet container) do with the
// views they are given: take them in, and lay themselves out again whenever one of them
// is shown or hidden, since a hidden bar takes no space.
namespace ChildViews {

// Makes `child` a child of `parent`, keeping it hidden when its owner had hidden it.
void adopt(QWidget *parent, QWidget *child);
// Calls `relayout` after every show and hide of `child`, for as long as `child` lives.
void onShowHide(QWidget *child, std::function<void()> relayout);

} // namespace ChildViews
