// Every file of the generated bad event-file corpus through rank, rank --csv and pdf: each is
// ranked, or refused with one line on standard error and exit status 1; nothing crashes or hangs,
// the event file is never changed and a refused pdf leaves no output behind.

#include "support/bad_event_files.h"
#include "support/cli_run.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using Outcome = BadEventFile::Outcome;

// A hang guard, not a measure: the slowest input (a 3000-crew PDF in a sanitizer build) takes a
// few seconds.
constexpr int HANG_GUARD_MS = 60000;

// A corpus entry together with the place where it was written. bytes_before stays empty for
// entries that are not regular files.
struct Input {
    BadEventFile file;
    QString path;
    QByteArray bytes_before; // what a regular file held before the commands ran
};

// Returns an empty text when err is one clean line holding reason, else what is wrong with it. An
// empty reason matches any message.
QString check_error_line(const QByteArray &err, const QString &reason) {
    if (!err.endsWith('\n') || err.count('\n') != 1)
        return QStringLiteral("not one line on stderr: %1").arg(QString::fromUtf8(err.left(300)));
    for (const char c : err.chopped(1)) {
        // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there and count
        // as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return QStringLiteral("control character in the error line");
    }
    const QString line = QString::fromUtf8(err.chopped(1));
    if (!reason.isEmpty() && !line.contains(reason))
        return QStringLiteral("reason \"%1\" missing from: %2").arg(reason, line.left(300));
    return {};
}

// Whether one run ended as the input's outcome allows; an empty text when it did.
QString judge(const Input &input, const QStringList &command, int code, const QByteArray &out,
              const QByteArray &err, const QString &pdf) {
    // Statuses 0 and 1 are the only ones allowed; even 2, for wrong usage, would mean that the
    // test built a bad command line.
    if (code != 0 && code != 1)
        return QStringLiteral("exit status %1").arg(code);
    if (code == 1) {
        if (input.file.outcome == Outcome::Ranked)
            return QStringLiteral("refused: %1").arg(QString::fromUtf8(err.trimmed().left(300)));
        if (!out.isEmpty())
            return QStringLiteral("output besides the error");
        // The reason is checked only for inputs that must be refused. An entry marked neither
        // Ranked nor Refused may end either way, but a refusal still has to be one proper line.
        QString wrong =
            check_error_line(err, input.file.outcome == Outcome::Refused ? input.file.reason : QString());
        if (!wrong.isEmpty())
            return wrong;
        if (!pdf.isEmpty() && QFile::exists(pdf))
            return QStringLiteral("a refused pdf left %1").arg(pdf);
        return {};
    }
    if (input.file.outcome == Outcome::Refused)
        return QStringLiteral("accepted");
    if (!err.isEmpty())
        return QStringLiteral("stderr on success: %1").arg(QString::fromUtf8(err.left(300)));
    // The command holds no file names here, so a size of 1 in the next branch means plain rank and
    // its JSON, and a size of 2 means rank --csv.
    if (command.first() == u"pdf") {
        if (!read_file_bytes(pdf).startsWith("%PDF-"))
            return QStringLiteral("no PDF written");
    } else if (command.size() == 1 ? !out.startsWith("[{\"title\":\"RANKING\"")
                                   : !out.startsWith("column,position,team,value,sort_value\r\n")) {
        return QStringLiteral("unexpected output: %1").arg(QString::fromUtf8(out.left(100)));
    }
    return {};
}

} // namespace

// initTestCase writes the corpus once, and the three runs of every_file then share it. The worker
// threads read m_inputs without a lock, so it must not change after that.
class TestCliBadInputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));
        const std::vector<BadEventFile> files = bad_event_files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            Input input{files[i], materialise(files[i], m_dir.path(), int(i)), {}};
            // An empty path means that the entry could not be created on disk.
            QVERIFY2(!input.path.isEmpty(), qPrintable(files[i].name));
            if (files[i].kind == BadEventFile::Kind::File)
                input.bytes_before = files[i].bytes;
            m_inputs.push_back(std::move(input));
        }
        qInfo("%d bad event files", int(m_inputs.size()));
    }

    void every_file_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("rank") << QStringList{QStringLiteral("rank")};
        QTest::newRow("rank --csv") << QStringList{QStringLiteral("rank"), QStringLiteral("--csv")};
        QTest::newRow("pdf") << QStringList{QStringLiteral("pdf")};
    }

    // Runs one command over the whole corpus and collects the failures, so one bad file does not
    // hide the others.
    void every_file() {
        QFETCH(QStringList, command);
        const bool pdf = command.first() == u"pdf";
        const QProcessEnvironment env = cli_environment();

        // The tool starts once per file: run a few at a time.
        std::atomic<std::size_t> next{0};
        std::mutex lock;
        QStringList failures;
        auto worker = [&] {
            // The atomic increment gives each index to one worker only; a worker stops at its
            // first index past the end.
            for (std::size_t i = next++; i < m_inputs.size(); i = next++) {
                const Input &input = m_inputs[i];
                // The index in the name keeps workers from writing to the same PDF.
                const QString out_pdf = pdf ? m_dir.filePath(QStringLiteral("out/%1.pdf").arg(i)) : QString();
                // QProcess is created and waited for in the same thread, and its waiting calls
                // need no event loop.
                QProcess p;
                p.setProcessEnvironment(env);
                QStringList args = command;
                args << input.path;
                if (pdf)
                    args << out_pdf;
                p.start(QStringLiteral(VZ_CLI_PATH), args);
                QString wrong;
                if (!p.waitForFinished(HANG_GUARD_MS)) {
                    p.kill();
                    // Waits for the killed process to end before p is destroyed.
                    p.waitForFinished();
                    wrong = QStringLiteral("no end within %1 s").arg(HANG_GUARD_MS / 1000);
                } else if (p.exitStatus() != QProcess::NormalExit) {
                    wrong = QStringLiteral("crashed");
                } else {
                    wrong = judge(input, command, p.exitCode(), p.readAllStandardOutput(),
                                  p.readAllStandardError(), out_pdf);
                }
                // Only regular files have stored bytes to compare with, and an earlier failure
                // keeps its own message.
                if (wrong.isEmpty() && input.file.kind == BadEventFile::Kind::File &&
                    read_file_bytes(input.path) != input.bytes_before)
                    wrong = QStringLiteral("the event file changed");
                // Removed only now, because judge has to read it first.
                if (pdf)
                    QFile::remove(out_pdf);
                if (!wrong.isEmpty()) {
                    const std::lock_guard<std::mutex> guard(lock);
                    failures << QStringLiteral("%1 (%2): %3").arg(input.file.name, input.path, wrong);
                }
            }
        };
        std::vector<std::thread> workers;
        // Between two and four workers: one core still gives 2, three give 3 and sixteen give 4.
        const int count = qBound(2, QThread::idealThreadCount(), 4);
        workers.reserve(std::size_t(count));
        for (int w = 0; w < count; ++w)
            workers.emplace_back(worker);
        // After the joins no worker is left, so failures can be read below without the lock. The
        // check itself stays in the test's own thread, as QVERIFY2 returns from the function it
        // stands in.
        for (std::thread &t : workers)
            t.join();

        // The count covers all failures, but only the first 40 are listed.
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 files:\n").arg(failures.size()).arg(m_inputs.size()) +
                            failures.mid(0, 40).join(u'\n')));
    }

private:
    QTemporaryDir m_dir;
    std::vector<Input> m_inputs;
};

QTEST_GUILESS_MAIN(TestCliBadInputs)
#include "tst_cli_bad_inputs.moc"
