/*
 * Runs poppler's command line tools on a PDF file and hands back what they print. One helper
 * starts the tool and turns its failures into an empty string, which the page count then reports
 * as -1.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {
// What a poppler tool writes to its standard output; empty when it fails.
QString run_tool(const QString &tool, const QStringList &args) {
    QProcess p;
    p.start(tool, args);
    // A tool that is not installed, runs over 30 seconds, crashes or exits with an error ends
    // here.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdf_info(const QString &pdf) {
    return run_tool(QStringLiteral("pdfinfo"), {pdf});
}

int pdf_pages(const QString &pdf) {
    const QString info = pdf_info(pdf);
    // Multiline mode lets ^ match at the start of a later line: "Pages:   12" gives 12.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdf_text(const QString &pdf, int page) {
    QStringList args{QStringLiteral("-layout")};
    // Page 3 becomes "-f 3 -l 3", first and last page alike.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The final "-" sends the text to standard output, where run_tool reads it.
    args << pdf << QStringLiteral("-");
    return run_tool(QStringLiteral("pdftotext"), args);
}

QString pdf_word_boxes(const QString &pdf, int page) {
    return run_tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}
