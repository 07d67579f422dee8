#include "pages/corrections_window.h"

#include "pages/crews_panel.h"
#include "style/app_style.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QLabel *caption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("correctionsCaption"));
    return label;
}
} // namespace

CorrectionsWindow::CorrectionsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(QStringLiteral("VE Zuvuzid \u2014 Correzioni"));
    setStyleSheet(app_style_sheet());

    crews = new CrewsPanel(this);

    records = new QTreeWidget(this);
    records->setObjectName(QStringLiteral("correctionsList"));
    records->setAccessibleName(QStringLiteral("Corrections of the event"));
    records->setRootIsDecorated(false);
    records->setWordWrap(true);
    records->setSelectionMode(QAbstractItemView::NoSelection);
    records->setFocusPolicy(Qt::NoFocus);
    records->setHeaderLabels({QStringLiteral("Ora"), QStringLiteral("Correzione"), QStringLiteral("TEAM"),
                              QStringLiteral("Valori sostituiti")});
    records->header()->setStretchLastSection(true);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(10);
    lay->addWidget(caption(QStringLiteral("Equipaggi scansionati"), this));
    lay->addWidget(crews, 1);
    lay->addSpacing(12);
    lay->addWidget(caption(QStringLiteral("Correzioni dell'evento"), this));
    lay->addWidget(records, 1);

    resize(1280, 800);
}

void CorrectionsWindow::show_event(const std::vector<ScannedCrew> &crew_list, bool late_crew_allowed,
                                   const std::vector<CorrectionInWords> &corrections) {
    crews->show_crews(crew_list, late_crew_allowed);
    records->clear();
    for (const CorrectionInWords &c : corrections) {
        auto *item = new QTreeWidgetItem(records, {c.at, c.action, c.team, c.replaced});
        item->setToolTip(3, c.replaced);
    }
    for (int col = 0; col < 3; ++col)
        records->resizeColumnToContents(col);
}

void CorrectionsWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
