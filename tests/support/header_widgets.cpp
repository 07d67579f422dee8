/*
 * Finds the widgets of the main window's header and the parts of a live badge for tests. The
 * header's accessors start from header_of(w): fields and the badge are looked up by object name
 * through named, buttons by accessible name through header_button. A failed lookup ends in qFatal,
 * so callers can use the result without a null check.
 */
#include "support/header_widgets.h"

#include "app/header.h"
#include "app/main_window.h"
#include "pages/live_badge.h"
#include "support/window_fixture.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace {
// The failure message names the parent by its object name, so a parent without one leaves a gap
// there.
template <typename T> T *named(const QWidget *parent, const char *name) {
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the %s has no %s %s", qPrintable(parent->objectName()), T::staticMetaObject.className(),
               name);
    return found;
}

// The header's buttons share the style sheet's selector: each is told by what it is for.
template <typename T> T *header_button(const MainWindow &w, const char *caption) {
    // The caption is compared as written, with no translation, so the buttons are found only while
    // their accessible names are these Italian texts.
    const QString wanted = QString::fromUtf8(caption);
    // The type narrows the search too: a QToolButton is not among the children when T is
    // QPushButton, so changing a button's class in the header means changing its accessor here.
    for (T *button : header_of(w)->findChildren<T *>(QStringLiteral("hdrBtn"))) {
        if (button->accessibleName() == wanted)
            return button;
    }
    qFatal("the header has no button %s", caption);
}
} // namespace

QLineEdit *event_title_of(const MainWindow &w) {
    return named<QLineEdit>(header_of(w), "eventTitle");
}
QLineEdit *event_date_of(const MainWindow &w) {
    return named<QLineEdit>(header_of(w), "eventDate");
}
QLineEdit *scan_counter_of(const MainWindow &w) {
    return named<QLineEdit>(header_of(w), "counter");
}
QPushButton *open_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Apri evento");
}
QToolButton *recent_button_of(const MainWindow &w) {
    return header_button<QToolButton>(w, "Riapri un evento recente");
}
QPushButton *about_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Informazioni sul programma");
}
QPushButton *board_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Mostra o nascondi la finestra delle classifiche (secondo schermo)");
}
QPushButton *csv_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Esporta le classifiche in CSV");
}
QPushButton *corrections_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Mostra le correzioni dell'evento");
}
QPushButton *entries_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Mostra l'elenco iscritti");
}
QPushButton *scanner_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Scegli lo scanner: tastiera o porta seriale");
}
QPushButton *standby_button_of(const MainWindow &w) {
    return header_button<QPushButton>(w, "Copia di riserva: scegli la cartella");
}
QToolButton *live_button_of(const MainWindow &w) {
    // The whole accessible name must match, so rewording it in the header breaks this lookup.
    return header_button<QToolButton>(w, "Classifiche in linea sulla rete della sede: accendi o spegni");
}
LiveBadge *header_live_badge_of(const MainWindow &w) {
    return named<LiveBadge>(header_of(w), "liveBadge");
}

QLabel *live_qr_of(const LiveBadge *badge) {
    return named<QLabel>(badge, "liveQr");
}
QLabel *live_caption_of(const LiveBadge *badge) {
    return named<QLabel>(badge, "liveAddress");
}
