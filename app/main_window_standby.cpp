/*
 * Shows how the standby copy stands in the header and in a notice, and lets the operator pick,
 * renew or drop its folder. No state is kept here: each path hands a folder to the document and
 * then calls _show_standby_state(), which reads the document's standby record again. The folder
 * lives in two places, the setting stored for the event's path and the open document, and a new
 * choice has to reach both.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/header.h"
#include "model/standby_copy.h"
#include "model/value_text.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

// The standby copy: the document writes it after every save that succeeds; here the folder is
// chosen and remembered for the event file, and how the copy stands is shown. A copy that fails
// is told in amber, never in red: the event itself is saved, and the next save tries again.

namespace {
/// A stored time as the header shows it: the time alone on the day it was written.
QString written_in_words(const QString &stored) {
    // Drops everything up to the first blank: words such as "12/05 14:30" give "14:30". Words
    // without a blank, or starting with one, come back whole.
    const QString words = stored_time_in_words(stored);
    const qsizetype blank = words.indexOf(u' ');
    return blank > 0 ? words.mid(blank + 1) : words;
}
} // namespace

// Needs header and document_ to exist already. The signals tell only of later copies, so the state
// is shown once by hand at the end.
void MainWindow::_build_standby() {
    standby_notice = new QLabel(this);
    standby_notice->setObjectName(QStringLiteral("standbyNotice"));
    standby_notice->setAccessibleName(tr("Copia di riserva non scritta"));
    standby_notice->setWordWrap(true);
    standby_notice->setFocusPolicy(Qt::NoFocus);
    standby_notice->hide();
    // Success and failure share one slot, because it reads the outcome from the document and not
    // from the signal.
    connect(document_, &EventDocument::standby_written, this, &MainWindow::_show_standby_state);
    connect(document_, &EventDocument::standby_failed, this, &MainWindow::_show_standby_state);
    connect(header, &Header::standby_choice_requested, this, &MainWindow::choose_standby_dialog);
    _show_standby_state();
}

// Passes on the folder already stored for this event path and, unlike choose_standby_dialog(),
// stores nothing itself.
void MainWindow::_take_standby_folder(const QString &path) {
    document_->set_standby_folder(standby_folder(path));
    _show_standby_state();
}

void MainWindow::_show_standby_state() {
    // written_at and failure are independent: after a good copy at 14:30 and a failed one later,
    // the header shows the warning sign while its text and the notice still give 14:30 as the last
    // copy. A folder with neither a copy nor a failure yet gets the plain label.
    const EventDocument::Standby &standby = document_->standby();
    const QString folder = QDir::toNativeSeparators(standby.folder);
    const QString last = standby.written_at.isEmpty()
                             ? tr("nessuna copia scritta finora")
                             : tr("ultima copia scritta alle %1").arg(written_in_words(standby.written_at));
    if (standby.folder.isEmpty())
        header->show_standby_state(tr("RISERVA"),
                                   tr("Copia di riserva: nessuna. Scegli una seconda cartella (una chiavetta "
                                      "USB, una cartella di rete) che riceve l'evento a ogni salvataggio."));
    else if (standby.failure.isEmpty() && !standby.written_at.isEmpty())
        header->show_standby_state(tr("RISERVA \u2713 %1").arg(written_in_words(standby.written_at)),
                                   tr("Copia di riserva in %1: %2.").arg(folder, last));
    else
        header->show_standby_state(standby.failure.isEmpty() ? tr("RISERVA") : tr("RISERVA \u26a0"),
                                   tr("Copia di riserva in %1: %2.").arg(folder, last));

    // The notice needs both a folder and a failure, so dropping the folder also hides an earlier
    // failure.
    if (standby.folder.isEmpty() || standby.failure.isEmpty()) {
        standby_notice->hide();
        return;
    }
    standby_notice->setText(tr("COPIA DI RISERVA NON SCRITTA \u2014 %1. L'evento è salvato su questo "
                               "computer; la copia in %2 si riprova a ogni salvataggio (%3).")
                                .arg(standby.failure, folder, last));
    standby_notice->setAccessibleDescription(standby_notice->text());
    standby_notice->show();
}

void MainWindow::choose_standby_dialog() {
    const QString path = document_->path();
    // The folder is stored under the event's path, so an open event without a path cannot have one
    // either.
    if (!document_->is_open() || path.isEmpty()) {
        Dialogs::warning(this, tr("Nessun evento aperto"),
                         tr("La copia di riserva si sceglie per un evento: crea o apri prima l'evento."));
        return;
    }
    const QString current = document_->standby().folder;
    // With no folder yet there is nothing to renew or drop, so the folder chooser opens at once.
    // Otherwise answer 1 falls through to it, and 0 and 2 return before it.
    if (!current.isEmpty()) {
        const QStringList items{tr("Scrivi la copia ora in %1").arg(QDir::toNativeSeparators(current)),
                                tr("Scegli un'altra cartella\u2026"), tr("Nessuna copia di riserva")};
        const int chosen = Dialogs::choose_item(
            this, tr("Copia di riserva"),
            tr("La copia di riserva di questo evento va in %1.").arg(QDir::toNativeSeparators(current)),
            items, 0);
        if (chosen < 0)
            return;
        if (chosen == 0) {
            // The same folder is handed over again to have the copy written now; the stored
            // setting already holds it and is left alone.
            document_->set_standby_folder(current);
            _show_standby_state();
            return;
        }
        if (chosen == 2) {
            // Both are cleared: if the setting stayed, _take_standby_folder() would bring the
            // folder back the next time it runs for this path.
            set_standby_folder(path, QString());
            document_->set_standby_folder(QString());
            _show_standby_state();
            return;
        }
    }
    const QString folder =
        Dialogs::choose_folder(this, tr("Cartella della copia di riserva"),
                               current.isEmpty() ? QFileInfo(path).absolutePath() : current);
    if (folder.isEmpty())
        return;
    // Canonical paths have links and ".." resolved, so the event's own folder is recognised when
    // reached by another name, for example through a symbolic link.
    const QString event_folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (QFileInfo(folder).canonicalFilePath() == event_folder) {
        Dialogs::warning(this, tr("Cartella non adatta"),
                         tr("%1 è la cartella dell'evento: la copia di riserva va su un altro disco "
                            "(una chiavetta USB, una cartella di rete).")
                             .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // Reached only with a folder that passed the check, so a cancel or a refused folder leaves the
    // previous choice in force.
    set_standby_folder(path, folder);
    document_->set_standby_folder(folder);
    _show_standby_state();
}
