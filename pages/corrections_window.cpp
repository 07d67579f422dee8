/*
 * Builds a top-level window with a crews panel above a list of corrections, and refills both on
 * request. The constructor lays out the widgets once; show_event() then hands the event's tree to
 * the panel and the records to show_corrections(), which also works alone when only the record
 * changed. The outcome of a scan goes to a label at the top that takes no room until first used.
 * Both buttons only emit signals, leaving the work to whoever connects to them.
 */
#include "pages/corrections_window.h"

#include "model/value_text.h"
#include "pages/crews_panel.h"
#include "style/app_style.h"
#include "style/repolish.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
/// The replaced values on lines of their own, each at most about width characters, broken after
/// a comma: an item view shows every line of its text, while it cuts one long line.
QString broken_into_lines(const QString &words, int width) {
    // Each "; " starts a new line, while a ", " breaks one only where the next piece would not
    // fit. At width 70, a line of 60 characters and a piece of 9 make 60 + 9 + 2 = 71 with the
    // separator, so the piece moves to the next line.
    QStringList lines;
    for (const QString &part : words.split(QStringLiteral("; "))) {
        QString line;
        for (const QString &piece : part.split(QStringLiteral(", "))) {
            // An empty line takes its piece whatever the length, so a piece longer than width
            // stays whole and no blank line precedes it.
            if (!line.isEmpty() && line.size() + piece.size() + 2 > width) {
                lines << line + u',';
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + piece;
        }
        lines << line;
    }
    return lines.join(u'\n');
}

QLabel *caption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("correctionsCaption"));
    return label;
}
} // namespace

CorrectionsWindow::CorrectionsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(tr("VE Zuvuzid \u2014 Correzioni"));
    setStyleSheet(app_style_sheet());

    crews = new CrewsPanel(this);

    records = new QTreeWidget(this);
    records->setObjectName(QStringLiteral("correctionsList"));
    records->setAccessibleName(tr("Correzioni dell'evento"));
    records->setRootIsDecorated(false);
    records->setTextElideMode(Qt::ElideNone);
    records->setSelectionMode(QAbstractItemView::NoSelection);
    records->setFocusPolicy(Qt::NoFocus);
    records->setHeaderLabels({tr("Ora"), tr("Correzione"), tr("TEAM"), tr("Valori sostituiti")});
    records->header()->setStretchLastSection(true);
    for (int col = 0; col < 3; ++col)
        records->header()->setSectionResizeMode(col, QHeaderView::ResizeToContents);

    scan_outcome = new QLabel(this);
    scan_outcome->setObjectName(QStringLiteral("correctionsScanOutcome"));
    scan_outcome->setWordWrap(true);
    // Plain text keeps characters such as < in the message from being read as markup.
    scan_outcome->setTextFormat(Qt::PlainText);
    scan_outcome->setFocusPolicy(Qt::NoFocus);
    scan_outcome->hide();

    remove_team_btn = new QPushButton(tr("Rimuovi TEAM senza scansione\u2026"), this);
    remove_team_btn->setObjectName(QStringLiteral("removeUnscannedBtn"));
    // A click opens a question; no key of a scanned code may press it.
    remove_team_btn->setFocusPolicy(Qt::NoFocus);
    connect(remove_team_btn, &QPushButton::clicked, this, &CorrectionsWindow::remove_unscanned_requested);

    merge_btn = new QPushButton(tr("Unisci da un'altra stazione\u2026"), this);
    merge_btn->setObjectName(QStringLiteral("mergeStationBtn"));
    merge_btn->setFocusPolicy(Qt::NoFocus);
    connect(merge_btn, &QPushButton::clicked, this, &CorrectionsWindow::merge_requested);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(10);
    lay->addWidget(scan_outcome);
    lay->addWidget(caption(tr("Equipaggi scansionati"), this));
    lay->addWidget(crews, 1);
    lay->addSpacing(12);
    lay->addWidget(caption(tr("Correzioni dell'evento"), this));
    lay->addWidget(records, 1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(remove_team_btn);
    actions->addWidget(merge_btn);
    actions->addStretch(1);
    lay->addLayout(actions);

    // Inside the room of its screen, with the frame and title bar the desktop adds: wider than a
    // 1024-pixel screen, its lists would be cut.
    const QSize room = screen() ? screen()->availableSize() - QSize(40, 60) : QSize(1280, 800);
    // With 1024 by 768 available, room is 984 by 708 and the window fills it; with 1920 by 1040
    // the limits of 1280 and 800 apply.
    resize(std::min(1280, room.width()), std::min(800, room.height()));
}

// The model behind the panel keeps the address of db, not a copy, so the tree must stay alive
// until another one is shown.
void CorrectionsWindow::show_event(const Json &db, bool late_crew_allowed,
                                   const std::vector<CorrectionInWords> &corrections) {
    crews->show_crews(db, late_crew_allowed);
    show_corrections(corrections);
}

void CorrectionsWindow::show_corrections(const std::vector<CorrectionInWords> &corrections) {
    records->clear();
    for (const CorrectionInWords &c : corrections) {
        auto *item = new QTreeWidgetItem(
            records, {stored_time_in_words(c.at), c.action, c.team, broken_into_lines(c.replaced, 70)});
        // The tooltips keep the time as stored and the replaced values unbroken.
        item->setToolTip(0, c.at);
        item->setToolTip(3, c.replaced);
    }
}

void CorrectionsWindow::show_scan_outcome(const QString &text, const QString &outcome) {
    scan_outcome->setText(text);
    scan_outcome->setProperty("outcome", outcome);
    // Changing a dynamic property does not make Qt evaluate the style sheet's property rules
    // again, so the label is repolished after setProperty().
    repolish(scan_outcome);
    scan_outcome->show();
}

void CorrectionsWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
