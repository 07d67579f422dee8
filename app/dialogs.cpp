/*
 * Runs the program's modal dialogs, each either as the real Qt dialog or through an installed
 * answerer function. A call packs its title, text and parent into a Call, and the answerer's
 * string is turned into the same result type the real dialog would give. Both paths hold a Showing
 * object for their whole length, and showing() reads the counter it keeps. The answerer and the
 * counter are plain shared state without a lock, so the calls belong on the GUI thread, where Qt's
 * dialogs have to run anyway.
 */
#include "app/dialogs.h"

#include "app/confirm_dialog.h"
#include "app/form_dialog.h"
#include "app/import_preview_dialog.h"
#include "pages/merge_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {
// The function-local static is built on first use, so it exists however early set_answerer() is
// called. The reference lets set_answerer() replace it in place.
Dialogs::Answerer &answerer() {
    static Dialogs::Answerer a;
    return a;
}

// A depth and not a flag, because dialogs can nest: a warning raised while a question is up takes
// it 1, 2, 1, and showing() stays true until the question returns too.
int showing_depth = 0;

// Counts a dialog as up for as long as its function runs, answered by a test or by the operator.
struct Showing {
    Showing() { ++showing_depth; }
    ~Showing() { --showing_depth; }
    // A copy would lower the depth in its destructor without having raised it.
    Showing(const Showing &) = delete;
    Showing &operator=(const Showing &) = delete;
};
} // namespace

void Dialogs::set_answerer(Answerer a) {
    answerer() = std::move(a);
}

QString Dialogs::choose_folder(QWidget *parent, const QString &title, const QString &start) {
    // The object needs a name: an unnamed temporary would be gone at the end of this statement,
    // and the depth would be back down before the chooser opens.
    const Showing showing;
    if (answerer())
        return answerer()({QStringLiteral("folder"), title, start, QString(), parent});
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString Dialogs::open_file(QWidget *parent, const QString &title, const QString &start,
                           const QString &filter) {
    const Showing showing;
    if (answerer())
        return answerer()({QStringLiteral("open"), title, start, filter, parent});
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString Dialogs::save_file(QWidget *parent, const QString &title, const QString &start,
                           const QString &filter) {
    const Showing showing;
    if (answerer())
        return answerer()({QStringLiteral("save"), title, start, filter, parent});
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

void Dialogs::warning(QWidget *parent, const QString &title, const QString &text) {
    const Showing showing;
    if (answerer()) {
        // A warning has no result, so the answer is dropped; the call only lets the answerer see
        // the message.
        answerer()({QStringLiteral("warning"), title, text, QString(), parent});
        return;
    }
    QMessageBox::warning(parent, title, text);
}

bool Dialogs::question(QWidget *parent, const QString &title, const QString &text, bool default_yes) {
    const Showing showing;
    // Only the exact text "yes" counts as Yes; an empty or any other answer is No.
    if (answerer())
        return answerer()({QStringLiteral("question"), title, text, QString(), parent}) ==
               QStringLiteral("yes");
    const auto def = default_yes ? QMessageBox::Yes : QMessageBox::No;
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, def) ==
           QMessageBox::Yes;
}

bool Dialogs::confirm(QWidget *parent, const QString &title, const QString &text, const QString &yes_text) {
    const Showing showing;
    if (answerer())
        return answerer()({QStringLiteral("confirm"), title, text, QString(), parent}) ==
               QStringLiteral("yes");
    ConfirmDialog dialog(title, text, yes_text, parent);
    // Escape and closing the window reject the dialog, so they count as No, like the No button.
    return dialog.exec() == QDialog::Accepted;
}

QString Dialogs::text_line(QWidget *parent, const QString &title, const QString &label) {
    const Showing showing;
    if (answerer())
        return answerer()({QStringLiteral("line"), title, label, QString(), parent});
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    // ok separates OK from cancel only in here: the caller gets an empty string for a cancel and
    // for an accepted empty line alike.
    return ok ? text : QString();
}

int Dialogs::choose_item(QWidget *parent, const QString &title, const QString &label,
                         const QStringList &items, int current) {
    const Showing showing;
    // With items "A" and "B", the answer "B" gives 1; a text that is not in the list, such as the
    // empty one for cancel, gives indexOf()'s -1.
    if (answerer())
        return int(items.indexOf(answerer()({QStringLiteral("item"), title, label, QString(), parent})));
    bool ok = false;
    // The false makes the list not editable, so the chosen text is one of items. The index is
    // looked up from the text: of two equal items, the first one's index is returned.
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

std::optional<std::vector<MergeSide>> Dialogs::merge_choices(QWidget *parent, const QString &other_file,
                                                             const MergePlan &plan) {
    const Showing showing;
    if (answerer()) {
        const QString answer =
            answerer()({QStringLiteral("merge"), QObject::tr("Unisci da un'altra stazione"),
                        MergeDialog::plan_in_words(other_file, plan), QString(), parent});
        if (answer.isEmpty())
            return std::nullopt;
        std::vector<MergeSide> sides;
        // "ours,theirs" gives two sides in that order. "merge" matches neither word and gives an
        // empty list, which still means go ahead; only nullopt means cancelled.
        for (const QString &side : answer.split(u',', Qt::SkipEmptyParts)) {
            if (side == QLatin1String("theirs"))
                sides.push_back(MergeSide::theirs);
            else if (side == QLatin1String("ours"))
                sides.push_back(MergeSide::ours);
        }
        return sides;
    }
    MergeDialog dialog(other_file, plan, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}

bool Dialogs::print_preview(QWidget *parent, const QString &title, QPrinter *printer,
                            const std::function<void(QPrinter *)> &paint) {
    const Showing showing;
    if (answerer()) {
        // A PDF stands in for the system's printer, so that the test can read what was printed.
        printer->setOutputFormat(QPrinter::PdfFormat);
        QPrintPreviewDialog preview(printer, parent);
        preview.setWindowTitle(title);
        // Connected before the preview is shown, because the pages it displays come from paint
        // through this signal.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
        // show() returns at once where exec() would block, so the answerer can be asked while the
        // preview is open.
        preview.show();
        QApplication::processEvents(); // the preview draws its pages
        const QString file = answerer()({QStringLiteral("print"), title, QString(), QString(), parent});
        if (file.isEmpty())
            return false;
        // The file name is known only once the answerer has replied, so it is set after the
        // preview has drawn and just before print() sends the pages to it.
        printer->setOutputFileName(file);
        preview.findChild<QPrintPreviewWidget *>()->print();
        return true;
    }
    QPrintPreviewDialog preview(printer, parent);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    return preview.exec() == QDialog::Accepted;
}

bool Dialogs::showing() {
    return showing_depth > 0;
}

void Dialogs::about(QWidget *parent, const QString &title, const QString &text) {
    const Showing showing;
    if (answerer()) {
        answerer()({QStringLiteral("about"), title, text, QString(), parent});
        return;
    }
    QMessageBox::about(parent, title, text);
}

bool Dialogs::import_preview(QWidget *parent, const QString &title, const ImportPreview &preview) {
    const Showing showing;
    if (answerer()) {
        // One text holds the summary, then the rows, then the problems: a row of "12" and "Rossi"
        // becomes "12 | Rossi".
        QStringList lines{preview.summary};
        for (const QStringList &row : preview.rows)
            lines << row.join(QStringLiteral(" | "));
        lines << preview.problems;
        return answerer()({QStringLiteral("preview"), title, lines.join(u'\n'), QString(), parent}) ==
               QStringLiteral("yes");
    }
    ImportPreviewDialog dialog(title, preview, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QStringList> Dialogs::form(QWidget *parent, const QString &title, const QStringList &labels,
                                         const QStringList &values) {
    const Showing showing;
    if (answerer()) {
        QStringList lines;
        // value() gives an empty string past the end, so values may be shorter than labels.
        for (qsizetype i = 0; i < labels.size(); ++i)
            lines << labels.at(i) + QStringLiteral(": ") + values.value(i);
        const QString answer =
            answerer()({QStringLiteral("form"), title, lines.join(u'\n'), QString(), parent});
        if (answer.isEmpty())
            return std::nullopt;
        // The result has exactly one text per label: for three labels, "a", tab, "b" is padded to
        // "a", "b" and an empty text, and a fourth text would be cut off.
        QStringList texts = answer.split(u'\t');
        while (texts.size() < labels.size())
            texts << QString();
        return texts.mid(0, labels.size());
    }
    FormDialog dialog(title, labels, values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.texts();
}
