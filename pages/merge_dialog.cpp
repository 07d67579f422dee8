/*
 * Lays out a merge plan for the organiser to decide on, and reports the decisions. The constructor
 * walks the plan once and builds, for each conflict, a pair of radio buttons whose group is stored
 * in _sides; choices() later reads those groups back. Accepting only closes the dialog: the code
 * here does not carry out the merge, so the caller has to take the choices and apply them.
 * plan_in_words gives the same plan as text, without any widgets.
 */
#include "pages/merge_dialog.h"

#include "style/app_style.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// File names, notes and values come from outside, so they are shown as plain text and not read as
// markup. Long ones wrap, and the mouse can select them for copying.
QLabel *text_label(const QString &text, const QString &name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Every kind other than scan is worded as a trial, so a new MergeKind would need its own case
// here.
QString what_of(const MergeConflict &c) {
    return c.kind == MergeKind::scan ? QObject::tr("META del QR") : QObject::tr("trial");
}

} // namespace

// Writes the file name, then a line for each addition, conflict and left-out note, in that order;
// the dialog itself puts the conflicts first.
QString MergeDialog::plan_in_words(const QString &other_file, const MergePlan &plan) {
    QStringList lines{QObject::tr("Altro file: %1").arg(other_file)};
    for (const MergeAddition &a : plan.additions)
        lines << merge_addition_text(a);
    // The three values go into one arg() call, which fills all placeholders in a single pass, so a
    // percent sign inside a value is not replaced again.
    for (const MergeConflict &c : plan.conflicts)
        lines << QStringLiteral("%1 | questo evento: %2 | altro file: %3")
                     .arg(merge_conflict_text(c), merge_value_in_words(c, MergeSide::ours),
                          merge_value_in_words(c, MergeSide::theirs));
    for (const QString &note : plan.left_out)
        lines << QObject::tr("non unito: %1").arg(note);
    return lines.join(u'\n');
}

MergeDialog::MergeDialog(const QString &other_file, const MergePlan &plan, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("root")); // the window rules of the style sheet
    setWindowTitle(tr("Unisci da un'altra stazione"));
    setStyleSheet(app_style_sheet());

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("mergeBody"));
    auto *lay = new QVBoxLayout(body);
    lay->setSpacing(8);
    lay->addWidget(text_label(tr("Altro file: %1").arg(other_file), QStringLiteral("mergeFile"), body));

    // The conflicts first: they are what the organiser has to decide.
    lay->addWidget(
        text_label(tr("Conflitti (%1): scegli per ognuno quale valore resta").arg(plan.conflicts.size()),
                   QStringLiteral("mergeCaption"), body));
    if (plan.conflicts.empty())
        lay->addWidget(text_label(tr("nessuno"), QStringLiteral("mergeAddition"), body));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // The next free grid row. The heading takes row 0 and each conflict three rows: values,
    // differences and a separating line. The first conflict thus has rows 1 to 3 and the second
    // starts at 4.
    int row = 0;
    if (!plan.conflicts.empty()) {
        grid->addWidget(text_label(tr("TEAM"), QStringLiteral("mergeHead"), body), row, 0);
        grid->addWidget(text_label(tr("Questo evento"), QStringLiteral("mergeHead"), body), row, 1);
        grid->addWidget(text_label(tr("Altro file"), QStringLiteral("mergeHead"), body), row, 2);
        ++row;
    }
    for (const MergeConflict &c : plan.conflicts) {
        auto *team = text_label(tr("TEAM %1\n%2").arg(c.team, what_of(c)), QStringLiteral("mergeTeam"), body);
        auto *ours = new QRadioButton(tr("Tieni questo valore"), body);
        auto *theirs = new QRadioButton(tr("Prendi questo valore"), body);
        ours->setObjectName(QStringLiteral("mergeKeepOurs"));
        theirs->setObjectName(QStringLiteral("mergeTakeTheirs"));
        // One side is checked from the start, so a conflict the organiser leaves alone keeps this
        // event's value.
        ours->setChecked(true);
        // All radio buttons share the parent body and would exclude one another across conflicts;
        // a group of its own lets each conflict hold its own choice. The ids 0 and 1 are what
        // choices() reads, and _sides keeps the order of plan.conflicts.
        auto *group = new QButtonGroup(this);
        group->addButton(ours, 0);
        group->addButton(theirs, 1);
        _sides.push_back(group);

        auto *ours_col = new QVBoxLayout;
        ours_col->addWidget(
            text_label(merge_value_in_words(c, MergeSide::ours), QStringLiteral("mergeOurs"), body));
        ours_col->addWidget(ours);
        auto *theirs_col = new QVBoxLayout;
        theirs_col->addWidget(
            text_label(merge_value_in_words(c, MergeSide::theirs), QStringLiteral("mergeTheirs"), body));
        theirs_col->addWidget(theirs);
        // Spans two rows, so the team stands beside both the values and the differences line.
        grid->addWidget(team, row, 0, 2, 1, Qt::AlignTop);
        grid->addLayout(ours_col, row, 1);
        grid->addLayout(theirs_col, row, 2);
        ++row;
        // What differs, so that the organiser need not compare the two values field by field.
        const QString difference = merge_conflict_text(c);
        // Drops the lead-in up to the first "): ", as the team is already named on the left. For a
        // text like "TEAM 7 (trial): tempo" the match is at 13, and mid(16) leaves "tempo".
        // Without a match the whole text is shown.
        const qsizetype colon = difference.indexOf(QStringLiteral("): "));
        grid->addWidget(
            text_label(tr("differenze: %1").arg(colon >= 0 ? difference.mid(colon + 3) : difference),
                       QStringLiteral("mergeDifference"), body),
            row++, 1, 1, 2);
        auto *line = new QFrame(body);
        line->setFrameShape(QFrame::HLine);
        grid->addWidget(line, row++, 0, 1, 3);
    }
    // Equal stretch keeps the two values the same weight side by side, while the team column gets
    // no share of the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    lay->addLayout(grid);

    lay->addWidget(text_label(tr("Cosa aggiunge l'altro file (%1)").arg(plan.additions.size()),
                              QStringLiteral("mergeCaption"), body));
    if (plan.additions.empty())
        lay->addWidget(text_label(tr("nulla"), QStringLiteral("mergeAddition"), body));
    for (const MergeAddition &a : plan.additions)
        lay->addWidget(text_label(merge_addition_text(a), QStringLiteral("mergeAddition"), body));
    // What stays this station's: said before the organiser merges, not found out afterwards.
    if (!plan.left_out.isEmpty())
        lay->addWidget(text_label(tr("Non unito"), QStringLiteral("mergeCaption"), body));
    for (const QString &note : plan.left_out)
        lay->addWidget(text_label(note, QStringLiteral("mergeLeftOut"), body));
    // Takes up the spare height, so a short plan stays at the top instead of spreading out.
    lay->addStretch(1);

    auto *area = new QScrollArea(this);
    area->setWidget(body);
    // The body follows the width of the area, so the wrapped labels break their lines anew when
    // the dialog is resized.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *merge = buttons->addButton(tr("Unisci e salva"), QDialogButtonBox::AcceptRole);
    merge->setObjectName(QStringLiteral("mergeAccept"));
    QPushButton *cancel = buttons->addButton(tr("Annulla"), QDialogButtonBox::RejectRole);
    // Return presses Cancel: a scanner's code typed here never merges.
    cancel->setDefault(true);
    // In a dialog an auto-default button becomes the default while it has the focus, so without
    // this Return would merge after tabbing to the button.
    merge->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(area, 1);
    outer->addWidget(buttons);

    // An available area of 1366x768 leaves 1326x688, so the dialog opens at 1200x688; a longer
    // plan scrolls inside the area while the buttons stay in view.
    const QSize room = screen() ? screen()->availableSize() - QSize(40, 80) : QSize(1200, 700);
    resize(std::min(1200, room.width()), std::min(700, room.height()));
}

// Gives one side for each conflict, in the order of plan.conflicts, so the two can be matched by
// index. A plan without conflicts gives an empty vector. Anything but id 1 counts as ours.
std::vector<MergeSide> MergeDialog::choices() const {
    std::vector<MergeSide> out;
    for (const QButtonGroup *group : _sides)
        out.push_back(group->checkedId() == 1 ? MergeSide::theirs : MergeSide::ours);
    return out;
}
