/*
 * Builds one text field per label and keeps the fields in label order, so that texts() can read
 * them back once the dialog has closed.
 */
#include "app/form_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

FormDialog::FormDialog(const QString &title, const QStringList &labels, const QStringList &values,
                       QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("formDialog"));
    setWindowTitle(title);
    setModal(true);
    auto *form = new QFormLayout;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // value() gives an empty string past the end: with three labels and two values, the third
        // field starts empty.
        auto *field = new QLineEdit(values.value(i), this);
        field->setMinimumWidth(360);
        field->setAccessibleName(labels.at(i));
        form->addRow(labels.at(i), field);
        _fields.push_back(field);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancelling leaves the typed texts in the fields, so callers must check exec()'s result
    // before they use texts().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
}

QStringList FormDialog::texts() const {
    QStringList out;
    for (const QLineEdit *field : _fields)
        out << field->text();
    return out;
}
