#pragma once

#include "model/entry_list.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

/// The entry list in a window of its own: every crew of the list in its order, with its names,
/// car, class, DNS/RIT and whether it was scanned, and the changes the organiser makes to it
/// (import a spreadsheet, add, change or remove one crew, set or clear DNS/RIT) and the results
/// by class as PDF. The window only asks: the main window answers each request.
class EntriesWindow : public QWidget {
    Q_OBJECT
public:
    /// A separate top-level window, also when given a parent.
    explicit EntriesWindow(QWidget *parent = nullptr);

    /// Shows the list; scanned holds the team keys scanned so far. The selected crew stays
    /// selected while it is listed.
    void show_entries(const std::vector<Entry> &entries, const QSet<QString> &scanned, bool has_list);
    /// The team key of the selected crew; empty when none is selected.
    QString selected_team() const;

signals:
    void import_requested();
    void add_requested();
    void change_requested(const QString &team);
    void remove_requested(const QString &team);
    /// status: STATUS_NOT_STARTED, STATUS_RETIRED, or empty to clear it.
    void status_requested(const QString &team, const QString &status);
    void class_pdf_requested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _update_buttons();

    // Found by their object names (`entriesList`, `entriesSummary`, `entriesImportBtn`,
    // `entriesAddBtn`, `entriesChangeBtn`, `entriesRemoveBtn`, `entriesDnsBtn`, `entriesRitBtn`,
    // `entriesClearStatusBtn`, `entriesClassPdfBtn`), as the style sheet does.
    QTreeWidget *list = nullptr;
    QLabel *summary = nullptr;
    QPushButton *import_btn = nullptr;
    QPushButton *add_btn = nullptr;
    QPushButton *change_btn = nullptr;
    QPushButton *remove_btn = nullptr;
    QPushButton *dns_btn = nullptr;
    QPushButton *rit_btn = nullptr;
    QPushButton *clear_status_btn = nullptr;
    QPushButton *class_pdf_btn = nullptr;
};
