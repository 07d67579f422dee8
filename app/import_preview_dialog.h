#pragma once

#include "app/dialogs.h"

#include <QtWidgets/QDialog>

/// The preview of an import: what would be stored, the first rows as they will be stored, and
/// every problem by line (errors in red, warnings in amber). The store button is there only
/// when something can be stored; Annulla is the default.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(const QString &title, const Dialogs::ImportPreview &preview,
                        QWidget *parent = nullptr);
};
