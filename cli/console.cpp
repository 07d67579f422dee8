#include "cli/console.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

// Text mode on Windows would turn every "\n" into CR LF behind our back, CSV rows included.
void binary_streams() {
#ifdef Q_OS_WIN
    static const bool done = [] {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

QString single_line(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QStringList command_line_words(int argc, char *argv[]) {
    QStringList words;
#ifdef Q_OS_WIN
    // argv is in the ANSI code page there; the wide command line has every character.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 1; i < n; ++i)
        words << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    // fromLocal8Bit would drop a leading byte-order mark: a META line must reach the parser as given.
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
        words << decode(QByteArrayView(argv[i]));
    }
#endif
    return words;
}

bool write_stdout(const QByteArray &bytes) {
    binary_streams();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
                         static_cast<size_t>(bytes.size());
    if (std::fflush(stdout) == 0 && written)
        return true;
    const int err = errno;
    write_stderr_line(QStringLiteral("ve-zuvuzid-cli: uscita non scritta: %1")
                          .arg(err != 0 ? QString::fromLocal8Bit(std::strerror(err))
                                        : QStringLiteral("errore di scrittura")));
    return false;
}

void write_stderr_line(const QString &line) {
    binary_streams();
    const QByteArray bytes = single_line(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
