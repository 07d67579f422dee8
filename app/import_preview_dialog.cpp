/*
 * Builds the modal window that shows an import before it is stored. The constructor does all the
 * work: it copies the preview's summary, rows and problems into widgets once, and nothing updates
 * them later. The answer is the dialog's own result, accepted from the store button and rejected
 * from Annulla, so storing is left to the caller.
 */
#include "app/import_preview_dialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

ImportPreviewDialog::ImportPreviewDialog(const QString &title, const Dialogs::ImportPreview &preview,
                                         QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("importPreview"));
    setWindowTitle(title);
    setModal(true);

    auto *summary = new QLabel(preview.summary, this);
    summary->setObjectName(QStringLiteral("importSummary"));
    summary->setWordWrap(true);
    // Plain text keeps Qt from reading the summary as rich text if it contains something like
    // markup.
    summary->setTextFormat(Qt::PlainText);
    QFont big = summary->font();
    big.setPointSize(13);
    big.setBold(true);
    summary->setFont(big);

    auto *table = new QTableWidget(int(preview.rows.size()), int(preview.columns.size()), this);
    table->setObjectName(QStringLiteral("importRows"));
    table->setHorizontalHeaderLabels(preview.columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < int(preview.rows.size()); ++r) {
        const QStringList &row = preview.rows.at(r);
        // Bounded by both sizes: with 3 columns, a row of 5 fields shows its first 3, and a row of
        // 2 leaves the last cell empty.
        for (int c = 0; c < int(row.size()) && c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(row.at(c)));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    // Runs after the cells are filled, because the widths are measured from their contents.
    table->resizeColumnsToContents();

    auto *problems = new QListWidget(this);
    problems->setObjectName(QStringLiteral("importProblems"));
    problems->setSelectionMode(QAbstractItemView::NoSelection);
    problems->setUniformItemSizes(true);
    for (qsizetype i = 0; i < preview.problems.size(); ++i) {
        // Dressed before it joins the list: the list searches itself on every insert.
        auto *item = new QListWidgetItem(preview.problems.at(i));
        // A problem with no matching entry in errors falls back to true and is shown in red, as an
        // error.
        item->setForeground(
            QColor(preview.errors.value(i, true) ? QStringLiteral("#c0271d") : QStringLiteral("#a45f00")));
        problems->addItem(item);
    }
    if (preview.problems.isEmpty())
        problems->addItem(new QListWidgetItem(tr("Nessun problema")));

    auto *cancel = new QPushButton(tr("Annulla"), this);
    cancel->setObjectName(QStringLiteral("importCancelBtn"));
    // Return presses Annulla unless an auto-default button has the focus.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!preview.store_text.isEmpty()) {
        // No mnemonic, not the default: a scanner's Return must never store a list.
        auto *store = new QPushButton(preview.store_text, this);
        store->setObjectName(QStringLiteral("importStoreBtn"));
        // Buttons in a dialog are auto-default from the start, so with the focus this one would
        // take Return from Annulla.
        store->setAutoDefault(false);
        connect(store, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(store);
    }
    buttons->addWidget(cancel);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(summary);
    lay->addWidget(new QLabel(tr("Prime righe come verranno registrate:"), this));
    lay->addWidget(table, 2);
    lay->addWidget(new QLabel(tr("Problemi (la riga 1 è l'intestazione):"), this));
    lay->addWidget(problems, 1);
    lay->addLayout(buttons);
    resize(900, 600);
}
