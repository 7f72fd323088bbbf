// For the helper programs that bench_startup weighs: they live until their standard input closes,
// which is how the benchmark ends them, so that they leave as a user's program would.
#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <unistd.h>

namespace tavrin::bench {

inline void QuitWhenInputCloses(QSocketNotifier& input)
{
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
}

}  // namespace tavrin::bench
