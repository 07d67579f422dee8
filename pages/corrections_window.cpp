#include "pages/corrections_window.h"

#include "pages/crews_panel.h"
#include "style/app_style.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
/// The replaced values on lines of their own, each at most about width characters, broken after
/// a comma: an item view shows every line of its text, while it cuts one long line.
QString broken_into_lines(const QString &words, int width) {
    QStringList lines;
    for (const QString &part : words.split(QStringLiteral("; "))) {
        QString line;
        for (const QString &piece : part.split(QStringLiteral(", "))) {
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

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(10);
    lay->addWidget(caption(tr("Equipaggi scansionati"), this));
    lay->addWidget(crews, 1);
    lay->addSpacing(12);
    lay->addWidget(caption(tr("Correzioni dell'evento"), this));
    lay->addWidget(records, 1);

    resize(1280, 800);
}

void CorrectionsWindow::show_event(const std::vector<ScannedCrew> &crew_list, bool late_crew_allowed,
                                   const std::vector<CorrectionInWords> &corrections) {
    crews->show_crews(crew_list, late_crew_allowed);
    records->clear();
    for (const CorrectionInWords &c : corrections) {
        auto *item =
            new QTreeWidgetItem(records, {c.at, c.action, c.team, broken_into_lines(c.replaced, 70)});
        item->setToolTip(3, c.replaced);
    }
}

void CorrectionsWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
