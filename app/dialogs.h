#pragma once

#include "model/event_merge.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtWidgets/QMessageBox>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

/// Every modal dialog of the program goes through here, so that tests can answer them.
/// With no test answer queued the real dialog runs.
class Dialogs {
public:
    /// Folder chooser; empty when cancelled.
    static QString choose_folder(QWidget *parent, const QString &title, const QString &start);
    /// Existing-file chooser; empty when cancelled.
    static QString open_file(QWidget *parent, const QString &title, const QString &start,
                             const QString &filter);
    /// Save-file chooser; empty when cancelled.
    static QString save_file(QWidget *parent, const QString &title, const QString &start,
                             const QString &filter);
    /// Warning box with one OK button.
    static void warning(QWidget *parent, const QString &title, const QString &text);
    /// Yes/No question; returns true for Yes. default_yes picks the button Return presses.
    static bool question(QWidget *parent, const QString &title, const QString &text, bool default_yes);
    /// Confirmation of a step that cannot be taken back (ConfirmDialog: default No, a scanner's
    /// burst cannot answer it); true when the operator chose yes_text.
    static bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &yes_text);

    /// One line of text typed or scanned into a field of its own (Return accepts it); empty when
    /// cancelled. label says what the line is for.
    static QString text_line(QWidget *parent, const QString &title, const QString &label);

    /// One choice out of items (the operator picks one from a list); current is preselected. The
    /// index chosen, or -1 when cancelled.
    static int choose_item(QWidget *parent, const QString &title, const QString &label,
                           const QStringList &items, int current);

    /// What the preview of an import shows before anything is stored.
    struct ImportPreview {
        QStringList columns;       ///< the table's headers
        QVector<QStringList> rows; ///< the first rows, as they will be stored
        QStringList problems;      ///< every problem, one line each, in line order
        QVector<bool> errors;      ///< for each problem: an error (true) or a warning
        QString summary;           ///< what would be stored, in one line
        QString store_text;        ///< the text of the button that stores; empty when nothing can be
    };
    /// The preview of an import; true when the operator chose to store it. A test sees kind
    /// "preview" with the summary, the rows (fields joined by " | ") and the problems, one a line,
    /// and answers "yes" to store.
    static bool import_preview(QWidget *parent, const QString &title, const ImportPreview &preview);

    /// A form of text fields, one per label, filled with values; the texts as the operator left
    /// them, or none when cancelled. A test sees kind "form" with "label: value" lines and answers
    /// with the texts joined by tabs (empty: cancel).
    static std::optional<QStringList> form(QWidget *parent, const QString &title, const QStringList &labels,
                                           const QStringList &values);
    /// What to merge from another station's file (MergeDialog): the additions, and each conflict
    /// side by side with its choice. The side of each conflict in the plan's order, or nullopt
    /// when cancelled. A test sees kind "merge" with MergeDialog::plan_in_words() as the text and
    /// answers "ours"/"theirs" per conflict separated by commas ("merge" when there is none), or
    /// empty to cancel.
    static std::optional<std::vector<MergeSide>> merge_choices(QWidget *parent, const QString &other_file,
                                                               const MergePlan &plan);

    /// True while a dialog of this seam is up (or a test is answering one): the window's state
    /// then belongs to the operation that asked.
    static bool showing();

    /// The system's print dialog with a preview: the preview shows the pages paint draws on
    /// printer (prepared for that drawing: orientation, resolution), and printing draws them again
    /// through the same paint. True when printed.
    ///
    /// Answered by a test, the preview still opens (a QPrintPreviewDialog, shown while the test is
    /// asked, so that it can look at the pages) over the printer set to write a PDF; the answer is
    /// that PDF's file name, which the preview then prints to (empty = cancel).
    static bool print_preview(QWidget *parent, const QString &title, QPrinter *printer,
                              const std::function<void(QPrinter *)> &paint);

    /// The About box (one OK button).
    static void about(QWidget *parent, const QString &title, const QString &text);

    /// What a test sees of one dialog call.
    struct Call {
        QString kind; ///< "folder", "open", "save", "warning", "question", "confirm", "line", "item",
                      ///< "merge", "print", "preview" or "form"
        QString title;
        QString text; ///< message text, or the start folder of a file dialog
        QString filter;
        QWidget *parent = nullptr; ///< the window the dialog opens over
    };
    /// A test answer: returns the file/folder name or the typed line (empty = cancel), "yes"/"no"
    /// for questions and confirmations, or the item chosen (its text; empty = cancel).
    using Answerer = std::function<QString(const Call &)>;

    /// Routes every dialog to answerer instead of showing it; an empty function restores the real dialogs.
    static void set_answerer(Answerer answerer);
};
