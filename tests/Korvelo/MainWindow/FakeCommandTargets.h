#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"

#include <QList>

// The photos a command acts on, for the tests of a role on its own: the test sets them;
// no photo has a template context.
class FakeCommandTargets : public CommandTargets
{
public:
    QList<int> targets;

    QList<int> opPhotos() const override { return targets; }
    std::optional<QList<int>> needPhotos(const QString &) override { return targets; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }
};
