#pragma once

#include <QFrame>

#include <functional>

// The "Variables…" popover of the folder ingest window: the ingest's rename tokens and
// template variables as a list of links; a click hands the token's text to `add`, and the
// list stays open so several can be added one after another.
//
// Thread: main thread only.
class VariablesList : public QFrame
{
    Q_OBJECT

public:
    explicit VariablesList(std::function<void(const QString &token)> add, QWidget *parent = nullptr);

};
