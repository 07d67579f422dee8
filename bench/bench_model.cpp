// The model's operations on events of 100, 1 000 and 10 000 crews, each beside its reference,
// with Google Benchmark: repetitions interleaved at random, medians compared. Prints the rows
// of the benchmark table (markdown); scripts/bench runs it. Google Benchmark's own options are
// passed through (e.g. --benchmark_repetitions=9).

#include "bench/bench_event.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// print_row looks up these same three sizes by number, so the list and the row must change
// together.
const std::vector<int> SIZES = {100, 1000, 10000};

struct Sample {
    Json db;
    QByteArray bytes; // the event as the program saves it
};

// Builds the event for a size on the first call and returns the cached one afterwards. Each Sample
// sits behind its own pointer in a static map, so the reference stays valid while other sizes are
// added and until the program ends.
const Sample &sample(int crews) {
    static std::map<int, std::unique_ptr<Sample>> cache;
    auto &slot = cache[crews];
    if (!slot) {
        slot = std::make_unique<Sample>();
        slot->db = bench_event(crews);
        slot->bytes = format_db(slot->db);
    }
    return *slot;
}

// The folder is created on the first call and shared by all later ones, so the save and its floor
// write to the same file system. It is removed when the program exits.
QString bench_file(const char *name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void must(bool ok, const char *what) {
    if (!ok)
        throw std::runtime_error(what);
}

// What any safe replacement of the file costs: the same bytes written to a new file, synced,
// renamed over the target and the folder synced.
void save_floor(const QByteArray &bytes, const QString &path) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary file lies beside the target because rename replaces a file atomically only
    // within one file system.
    const QByteArray tmp = target + ".tmp";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    must(fd >= 0, "open");
    // A short write counts as a failure here, it is not continued.
    must(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size(), "write");
    // Synced before the rename, so that the target's name can't come to point at data that has not
    // reached the disk.
    must(::fsync(fd) == 0, "fsync");
    must(::close(fd) == 0, "close");
    must(::rename(tmp.constData(), target.constData()) == 0, "rename");
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    // The rename is an entry in the folder, so the folder needs a sync of its own to make it last.
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    must(dfd >= 0, "open folder");
    ::fsync(dfd);
    ::close(dfd);
}

void BM_parse(benchmark::State &state) {
    const QByteArray &bytes = sample(static_cast<int>(state.range(0))).bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_db_text(bytes));
}

// The library's default json type sorts object keys instead of keeping the order of the file.
void BM_parse_unordered(benchmark::State &state) {
    const QByteArray &bytes = sample(static_cast<int>(state.range(0))).bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes.cbegin(), bytes.cend()));
}

void BM_migrate(benchmark::State &state) {
    const Json read = parse_db_text(sample(static_cast<int>(state.range(0))).bytes);
    for (auto _ : state) {
        // The copy is made with the clock stopped, and each pass takes a new one, so every call
        // starts from the event as it was read.
        state.PauseTiming();
        Json db = read;
        state.ResumeTiming();
        benchmark::DoNotOptimize(migrate_db(db));
    }
}

void BM_save(benchmark::State &state) {
    const Json &db = sample(static_cast<int>(state.range(0))).db;
    const QString path = bench_file("save.vqr.json");
    for (auto _ : state)
        save_db_atomic(db, path);
}

void BM_save_floor(benchmark::State &state) {
    const QByteArray &bytes = sample(static_cast<int>(state.range(0))).bytes;
    const QString path = bench_file("floor.vqr.json");
    for (auto _ : state)
        save_floor(bytes, path);
}

void BM_format(benchmark::State &state) {
    const Json &db = sample(static_cast<int>(state.range(0))).db;
    for (auto _ : state)
        benchmark::DoNotOptimize(format_db(db));
}

void BM_dump(benchmark::State &state) {
    const Json &db = sample(static_cast<int>(state.range(0))).db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.dump(2));
}

/// Keeps the median of every benchmark, by name and size, in milliseconds.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // Single repetitions are skipped. The library computes a median only from two
            // repetitions up, so with one nothing is stored. The run named parse at size 1000 ends
            // up in medians["parse"][1000].
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name][std::stoi(run.run_name.args)] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, std::map<int, double>> medians;
};

// Each row shows the three medians, the reference's time at 10 000 crews only, then the ratio at
// each size: 30 ms against a reference of 20 ms prints 1.50. The lookups use at(), which throws
// when a name or size has no median.
void print_row(const MedianReporter &r, const char *operation, const std::string &name, const char *reference,
               const std::string &ref_name) {
    const auto &t = r.medians.at(name);
    const auto &ref = r.medians.at(ref_name);
    std::printf("| %s | %.2f ms | %.2f ms | %.1f ms | %s | %.2f / %.2f / %.2f | n^%.2f |\n", operation,
                t.at(100), t.at(1000), t.at(10000), reference, t.at(100) / ref.at(100),
                t.at(1000) / ref.at(1000), t.at(10000) / ref.at(10000),
                growth_exponent(t.at(1000), t.at(10000)));
}

} // namespace

int main(int argc, char **argv) {
    // Five repetitions unless told otherwise, interleaved so that a slow moment of the machine
    // falls on both sides of a comparison.
    std::vector<char *> args(argv, argv + argc);
    // Initialize takes writable char pointers, so the options live in named strings that outlast
    // the call.
    std::string reps = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed after the program name but before the user's own options: flags are read in order and
    // the last one wins, so --benchmark_repetitions=9 overrides the 5.
    args.insert(args.begin() + 1, {reps.data(), interleave.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    // These names become the keys of the medians, and the print_row calls below must spell them
    // the same way.
    for (const auto &[name, fn] : std::vector<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"parse", BM_parse},
             {"parse_unordered", BM_parse_unordered},
             {"migrate", BM_migrate},
             {"save", BM_save},
             {"save_floor", BM_save_floor},
             {"format", BM_format},
             {"dump", BM_dump}}) {
        // The unit set here is the one the reporter receives, and the table's "ms" labels rely on
        // it.
        auto *b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MinTime(0.2);
        for (const int n : SIZES)
            b->Arg(n);
    }
    for (const int n : SIZES)
        (void)sample(n); // built before any timing

    MedianReporter reporter;
    // Passing a reporter replaces the library's console output.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    print_row(reporter, "normalisation (`migrate_db`)", "migrate", "one save", "save");
    print_row(reporter, "the reader (`parse_db_text`)", "parse", "the JSON library's unordered parse",
              "parse_unordered");
    print_row(reporter, "save", "save", "write + fsync + rename + folder sync of the same bytes",
              "save_floor");
    print_row(reporter, "of which the layout (`format_db`)", "format", "the JSON library's `dump(2)`",
              "dump");
    return 0;
}
