/*
 * Builds a ranking row out of real labels in a horizontal layout.
 */
#include "support/ranking_row_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>

QWidget *ranking_row_widget(int pos, const QString &team, const QString &value) {
    // Made without a parent, so the caller owns it; the labels become its children through the
    // layout.
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(20);
    auto *p = new QLabel(QString::number(pos));
    p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed width starts the team names at the same x: 16 + 44 + 20 = 80.
    p->setFixedWidth(44);
    p->setStyleSheet(QStringLiteral("color:#e6e6e6; font: 20pt 'Arial Black';"));
    auto *t = new QLabel(team);
    t->setStyleSheet(QStringLiteral("color:#1db954; font: 24pt 'Arial';"));
    auto *v = new QLabel(value);
    v->setStyleSheet(QStringLiteral("color:#ff3b30; font: 24pt 'Arial';"));
    h->addWidget(p, 0, Qt::AlignLeft);
    h->addWidget(t, 0, Qt::AlignLeft);
    // The stretch takes the spare width and pushes the value to the right edge.
    h->addStretch(1);
    h->addWidget(v, 0, Qt::AlignRight);
    w->setMinimumHeight(std::max(t->fontMetrics().height(), v->fontMetrics().height()) + 14);
    return w;
}
