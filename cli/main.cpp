// ve-zuvuzid-cli: the event file, the META parser and the rankings from a shell, for checks and
// scripts. No Qt application object is created here: "pdf" makes its own GUI one.

#include "cli/console.h"
#include "cli/entries_command.h"
#include "cli/issue_command.h"
#include "cli/merge_command.h"
#include "cli/meta_command.h"
#include "cli/pdf_command.h"
#include "cli/rank_command.h"
#include "cli/serve_command.h"
#include "cli/sheet_command.h"
#include "model/replacing_file.h"

namespace {

// Has no line end after its last line: --help adds one itself, and usage_error() splits at the
// line breaks, where a final one would produce an empty extra line.
const QString USAGE = QStringLiteral(
    "Uso:\n"
    "  ve-zuvuzid-cli meta RIGA           stampa il record meta di una riga META (JSON compatto)\n"
    "  ve-zuvuzid-cli rank [--csv] FILE   stampa le sei classifiche di un file evento (JSON, o CSV)\n"
    "      --separator C                  separatore dei campi CSV (un carattere, \"tab\"; di norma \";\"\n"
    "                                     con la virgola decimale, altrimenti \",\")\n"
    "      --decimal C                    segno decimale del CSV (\",\" o \".\"; di norma quello\n"
    "                                     della lingua del sistema)\n"
    "      --class C                      solo gli equipaggi della classe C dell'elenco iscritti\n"
    "  ve-zuvuzid-cli pdf FILE OUT.pdf    scrive il PDF delle classifiche di un file evento\n"
    "      --by-class                     i risultati per classe dell'elenco iscritti, una tabella per "
    "classe\n"
    "  ve-zuvuzid-cli entries FILE CSV    aggiunge all'evento l'elenco iscritti di un CSV\n"
    "      --replace                      sostituisce l'elenco invece di aggiungervi\n"
    "  ve-zuvuzid-cli merge FILE ALTRO [--take ours|theirs] [--dry-run]\n"
    "                                     unisce in FILE il file ALTRO di un'altra stazione dello stesso "
    "evento\n"
    "      --take ours|theirs             per ogni conflitto tiene FILE (ours) o prende ALTRO (theirs)\n"
    "      --dry-run                      mostra cosa unirebbe, senza scrivere\n"
    "  ve-zuvuzid-cli sheet FILE OUT.pdf [TEAM...]\n"
    "                                     scrive la scheda di ogni equipaggio (o dei TEAM dati), una per "
    "pagina\n"
    "  ve-zuvuzid-cli issue FILE --provisional [--protest MIN] | --final | --reopen\n"
    "                                     emette la provvisoria (minuti per i reclami), dichiara definitivi\n"
    "                                     o riapre i risultati di un file evento\n"
    "  ve-zuvuzid-cli serve FILE [--port N] [--bind INDIRIZZO]\n"
    "                                     pubblica in sola lettura le classifiche di un file evento sulla\n"
    "                                     rete (pagina per telefoni \"/\", tabellone \"/board\") e le\n"
    "                                     aggiorna a ogni nuova versione del file\n"
    "      --port N                       porta di ascolto (di norma 8080; 0: una porta libera qualsiasi)\n"
    "      --bind INDIRIZZO               ascolta solo su questo indirizzo (di norma su tutti)\n"
    "  ve-zuvuzid-cli --help              mostra questo aiuto\n"
    "  ve-zuvuzid-cli --version           mostra la versione");

// Status 2 marks a wrong command line, apart from the 1 that a command returns when it fails at
// its work.
int usage_error(const QString &problem) {
    write_stderr_line(QStringLiteral("ve-zuvuzid-cli: %1").arg(problem));
    // Sent line by line because write_stderr_line() escapes line breaks; handed over whole, the
    // text would come out as one long line with "\n" written in it.
    for (const QString &line : USAGE.split(u'\n'))
        write_stderr_line(line);
    return 2;
}

// Reads the words after "rank" and settles the CSV format before any file is opened. Options and
// the file may come in any order, and an option given twice keeps its last value.
int rank(const QStringList &args) {
    bool csv = false;
    std::optional<QChar> separator;
    std::optional<QString> crew_class;
    std::optional<QChar> decimal;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--csv")) {
            csv = true;
        } else if (arg == QLatin1String("--separator")) {
            if (i + 1 >= args.size())
                return usage_error(QStringLiteral("--separator vuole un carattere"));
            // The next word is taken whatever it looks like: in "--separator --csv" the separator
            // is "--csv", which is then refused for its length.
            const QString &given = args.at(++i);
            // The word "tab" stands for the character, which is awkward to type in a shell. The
            // error message below quotes the word as given, not the converted one.
            const QString sep = given == QLatin1String("tab") ? QStringLiteral("\t") : given;
            // The quote and line breaks frame the fields; a digit or a dot would split values.
            if (sep.size() != 1 || QStringLiteral("\"\r\n.0123456789").contains(sep.front()))
                return usage_error(QStringLiteral("separatore non valido: %1").arg(given));
            separator = sep.front();
        } else if (arg == QLatin1String("--class")) {
            if (i + 1 >= args.size())
                return usage_error(QStringLiteral("--class vuole il nome di una classe"));
            // Taken as it stands, even with a leading dash, and not checked here against the
            // event's classes.
            crew_class = args.at(++i);
        } else if (arg == QLatin1String("--decimal")) {
            if (i + 1 >= args.size())
                return usage_error(QStringLiteral("--decimal vuole \",\" o \".\""));
            const QString &given = args.at(++i);
            // Only these two one-character words pass, so front() below has a character to return.
            if (given != QLatin1String(",") && given != QLatin1String("."))
                return usage_error(QStringLiteral("segno decimale non valido: %1").arg(given));
            decimal = given.front();
        } else if (arg.size() > 1 && arg.startsWith(u'-')) // "./-x" names a file called -x
            return usage_error(QStringLiteral("opzione sconosciuta: %1").arg(arg));
        else
            files << arg;
    }
    // Counted after the loop, so a missing file and a second one get the same message.
    if (files.size() != 1)
        return usage_error(QStringLiteral("rank vuole un file evento"));
    // Has to wait for the whole command line, since "--separator tab --csv" is valid although
    // --csv comes last.
    if (separator && !csv)
        return usage_error(QStringLiteral("--separator vale solo con --csv"));
    if (decimal && !csv)
        return usage_error(QStringLiteral("--decimal vale solo con --csv"));
    // Stays empty without --csv. It is the only sign of CSV output that run_rank_command()
    // receives, so it must not be filled in for the plain listing.
    std::optional<CsvFormat> format;
    if (csv) {
        // As the window writes it: the system language's decimal mark and the separator that goes
        // with the mark, each unless given.
        format = csv_format_for(QLocale::system());
        // Must come before the separator is chosen, which depends on the mark in force.
        if (decimal)
            format->decimal = *decimal;
        // The default follows the final decimal mark, not the system's: where the system uses a
        // decimal comma, "--decimal ." also changes the default separator from a semicolon to a
        // comma. A separator given by the user wins over both.
        format->separator = separator ? *separator : csv_separator_for(format->decimal);
    }
    return run_rank_command(files.front(), format, crew_class);
}

// The option may stand anywhere among the words, but the order of the two files counts: the event
// first, then the CSV.
int entries(const QStringList &args) {
    bool replace = false;
    QStringList files;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--replace"))
            replace = true;
        else if (arg.size() > 1 && arg.startsWith(u'-'))
            return usage_error(QStringLiteral("opzione sconosciuta: %1").arg(arg));
        else
            files << arg;
    }
    // Exactly two, so a CSV name with an unquoted space, which the shell splits into two words, is
    // refused instead of being cut short.
    if (files.size() != 2)
        return usage_error(QStringLiteral("entries vuole un file evento e il CSV dell'elenco iscritti"));
    return run_entries_command(files.at(0), files.at(1), replace);
}

} // namespace

// Picks the command by the first word and returns its status as the program's. The decoded words
// carry the arguments; the raw argc and argv are handed on as well to the pdf, sheet and serve
// commands.
int main(int argc, char *argv[]) {
    // Comes before any command runs, so that it is in force for whatever they write.
    report_file_size_limit_as_error();
    const QStringList words = command_line_words(argc, argv);
    // Must precede front(), which may not be called on an empty list.
    if (words.isEmpty())
        return usage_error(QStringLiteral("manca il comando"));
    const QString &command = words.front();
    const QStringList args = words.mid(1);

    // With further words this does not match, and "--help rank" ends at the unknown command
    // message with status 2. The same goes for --version.
    if (command == QLatin1String("--help") && args.isEmpty())
        return write_stdout((USAGE + u'\n').toUtf8()) ? 0 : 1;
    // VZ_VERSION has to be a string literal, because it is joined to its neighbours at compile
    // time.
    if (command == QLatin1String("--version") && args.isEmpty())
        return write_stdout(QByteArrayLiteral("ve-zuvuzid-cli " VZ_VERSION "\n")) ? 0 : 1;
    if (command == QLatin1String("meta")) {
        // The whole META line must arrive as one word, so a line with spaces needs quotes in the
        // shell.
        if (args.size() != 1)
            return usage_error(QStringLiteral("meta vuole una riga META"));
        return run_meta_command(args.front());
    }
    if (command == QLatin1String("rank"))
        return rank(args);
    if (command == QLatin1String("pdf")) {
        // A copy, because the option is taken out of it to leave only the files.
        QStringList files = args;
        // removeAll() returns how many it removed, so the option works in any position and may be
        // repeated.
        const bool by_class = files.removeAll(QStringLiteral("--by-class")) > 0;
        for (const QString &arg : files) {
            if (arg.size() > 1 && arg.startsWith(u'-'))
                return usage_error(QStringLiteral("opzione sconosciuta: %1").arg(arg));
        }
        // run_pdf_command() checks the count too, but there it ends with status 1; here a wrong
        // command line gets the usage text and 2.
        if (files.size() != 2)
            return usage_error(QStringLiteral("pdf vuole un file evento e il file PDF da scrivere"));
        return run_pdf_command(argc, argv, files, by_class);
    }
    if (command == QLatin1String("merge")) {
        QString problem;
        const std::optional<MergeRequest> request = parse_merge_args(args, &problem);
        // The parser sets problem whenever it returns no request, so the usage error has a text to
        // show.
        return request ? run_merge_command(*request) : usage_error(problem);
    }
    if (command == QLatin1String("entries"))
        return entries(args);
    if (command == QLatin1String("sheet")) {
        // Only the event and the PDF are required; the TEAM words after them are optional.
        if (args.size() < 2)
            return usage_error(
                QStringLiteral("sheet vuole un file evento, il file PDF da scrivere e i TEAM"));
        return run_sheet_command(argc, argv, args);
    }
    if (command == QLatin1String("issue")) {
        QString problem;
        const std::optional<IssueRequest> request = parse_issue_args(args, &problem);
        return request ? run_issue_command(*request) : usage_error(problem);
    }
    if (command == QLatin1String("serve")) {
        QString problem;
        const std::optional<ServeRequest> request = parse_serve_args(args, &problem);
        return request ? run_serve_command(argc, argv, *request) : usage_error(problem);
    }
    // Reached only when no command above matched.
    return usage_error(QStringLiteral("comando sconosciuto: %1").arg(command));
}
