#include "export/ranking_pdf_file.h"

#include "export/ranking_pdf.h"
#include "model/replacing_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

[[noreturn]] void fail(const QString &target, const QString &reason) {
    throw PdfError(QCoreApplication::translate("RankingPdf", "Impossibile scrivere il PDF %1: %2")
                       .arg(QDir::toNativeSeparators(target), reason));
}

// By identity, not by name: a link, a hard link or another spelling of the path name the same file.
bool same_file(const QString &a, const QString &b) {
#ifdef Q_OS_WIN
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#endif
}

// The printer does not report a failed write: a full disk leaves a PDF cut short while painting
// still ends "successfully". A complete file ends with "%%EOF" after a "startxref" whose offset
// points at the cross-reference table; a file missing its end or a piece in between does not.
bool is_complete_pdf(const QByteArray &bytes) {
    if (!bytes.startsWith("%PDF-"))
        return false;
    const QByteArray end = bytes.trimmed();
    const qsizetype at = end.lastIndexOf("startxref");
    if (!end.endsWith("%%EOF") || at < 0)
        return false;
    const qsizetype number_from = at + qsizetype(sizeof "startxref") - 1;
    const qsizetype number_to = end.size() - qsizetype(sizeof "%%EOF") + 1;
    bool ok = false;
    const qint64 xref = end.mid(number_from, number_to - number_from).trimmed().toLongLong(&ok);
    return ok && xref > 0 && xref < at && bytes.mid(xref, 4) == "xref";
}

} // namespace

void write_ranking_pdf(QPrinter *printer, const QString &event_path, const QString &title,
                       const std::vector<RankingColumn> &columns, const PdfEventNotes &notes) {
    write_checked_pdf(printer, event_path, title,
                      [&](QPrinter *target) { return draw_ranking_pdf(target, title, columns, notes); });
}

void write_checked_pdf(QPrinter *printer, const QString &event_path, const QString &title,
                       const std::function<bool(QPrinter *)> &draw) {
    const QString target = printer->outputFileName();
    const QString temp = target + QStringLiteral(".tmp");
    if (!event_path.isEmpty() && (same_file(target, event_path) || same_file(temp, event_path)))
        fail(target, QCoreApplication::translate(
                         "RankingPdf", "è il file dell'evento, che non viene sostituito da un PDF"));
    try {
        ReplacingFile file(target);
        printer->setOutputFileName(file.temp_path());
        // The PDF writer adds the creation date itself.
        printer->setDocName(title);
        printer->setCreator(QStringLiteral("VE Zuvuzid " VZ_VERSION));
        const bool drawn = draw(printer);
        printer->setOutputFileName(target);
        if (!drawn)
            fail(target, QCoreApplication::translate("RankingPdf", "la stampa su file non può iniziare"));
        if (!is_complete_pdf(file.read_back())) {
            // The printer keeps the system's reason to itself. One more write to the same file
            // meets the same full disk or size limit and reports it; the file is dropped anyway.
            file.write(QByteArray(1 << 16, ' '));
            fail(target, QCoreApplication::translate("RankingPdf", "il PDF scritto è incompleto"));
        }
        file.commit();
    } catch (const FileError &e) {
        printer->setOutputFileName(target);
        fail(target, e.message());
    }
}
