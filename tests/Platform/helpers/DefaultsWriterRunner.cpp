// A settings writer in a process of its own, for the test that kills it mid-write.
//
//   defaults-writer-runner FILE
//       stores generation after generation of one setting in the settings file FILE
//       (DefaultsGeneration.h), each written at once, until it is killed.
// Its own process, not a fork of the test's: the store writes on a thread of its own, and a
// process forked from a threaded one may not start threads under ThreadSanitizer.
#include "Platform/Settings/Defaults.h"
#include "tests/Platform/helpers/DefaultsGeneration.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    Defaults defaults(QString::fromLocal8Bit(argv[1]));
    for (qint64 generation = 1;; ++generation) {
        defaults.setValue(QStringLiteral("state"), DefaultsGeneration::stateFor(generation));
        defaults.sync();
    }
}
