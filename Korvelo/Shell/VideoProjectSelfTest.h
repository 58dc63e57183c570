#pragma once

#include <QString>
#include <QStringList>

// The built-in check of a video job from a chat assistant's reply: the sample reply is
// read as the New Project sheet reads one, and the job's folders are made from it in a
// test folder.
namespace VideoProjectSelfTest {

struct Outcome
{
    QStringList lines; // what the run prints
    int status = 0;
};

// Makes the sample job below `out`. With `shots`, the New Project sheet holding the job's
// name is drawn into that folder too.
Outcome run(const QString &out, const QString &shots = QString());

} // namespace VideoProjectSelfTest
