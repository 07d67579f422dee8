#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <vector>

class QLineEdit;

/// A few labelled text fields and OK / Annulla: one crew of the entry list.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(const QString &title, const QStringList &labels, const QStringList &values,
               QWidget *parent = nullptr);

    /// The fields' texts, in the order of the labels.
    QStringList texts() const;

private:
    std::vector<QLineEdit *> _fields;
};
