// Writes the 1 000-crew benchmark event to the file named on the command line, as the program
// saves it, for the live server's load figure in scripts/bench.

#include "bench/bench_event.h"
#include "model/db_writer.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_live_event FILE\n");
        return 2;
    }
    try {
        save_db_atomic(bench_event(1000), QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_live_event: %s\n", e.what());
        return 1;
    }
    return 0;
}
