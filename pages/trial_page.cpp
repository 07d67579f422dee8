/*
 * Builds the trial page's widgets, keeps the header's points and penalties in the application
 * settings, and passes setup edits on through the callbacks. The constructor's order matters: the
 * header boxes exist before stored values go in, the rows before the column that holds them, and
 * the columns before the handlers on their buttons. Afterwards an edited header box is stored, and
 * a changed attempt value or obstacle name also reaches on_team_change unless _loading mutes it.
 * Presses on the name fields come in through eventFilter(), which hands them to the row logic.
 * Show and resize events keep the header aligned with the rows.
 */
#include "pages/trial_page.h"

#include "model/event_db.h"
#include "model/number_conv.h"
#include "model/trial_store.h"
#include "pages/focus_wheel_spin_box.h"
#include "style/plain_text_colour.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString SETTINGS_ORG = QStringLiteral("VE_Zuvuzid");
const QString SETTINGS_APP = QStringLiteral("App");
constexpr int HDR_SPIN_W = 112;

QSpinBox *make_header_spin(QWidget *parent, int max, int value, const QString &caption) {
    auto *s = new FocusWheelSpinBox(parent);
    // lock_setup() finds the header boxes by this name; a box without it would stay editable after
    // the lock.
    s->setObjectName(QStringLiteral("hdrSpin"));
    // The range goes in before the value: a spin box starts out with 0 to 99, and setValue() would
    // cut a larger default to 99.
    s->setRange(0, max);
    s->setValue(value);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignCenter);
    s->setFixedWidth(HDR_SPIN_W);
    s->setAccessibleName(caption);
    return s;
}

// Stacks a caption over the spin box in a column of fixed width. The box arrives with another
// parent and is moved into the holder, so the column's widget tree owns it from here on.
QWidget *make_header_column(QWidget *parent, const QString &caption, bool wrap, QSpinBox *spin, int width) {
    auto *col = new QWidget(parent);
    col->setFixedWidth(width);
    auto *lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    auto *lbl = new QLabel(caption, col);
    lbl->setObjectName(QStringLiteral("trialLabel"));
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setWordWrap(wrap);
    lay->addWidget(lbl);
    // The style sheet's min-width replaces the box's own minimum whenever it polishes the box, and
    // a centred box then shrinks to its size hint; a holder of the box's width keeps it 112 px.
    auto *holder = new QWidget(col);
    holder->setFixedWidth(HDR_SPIN_W);
    auto *hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    spin->setParent(holder);
    hl->addWidget(spin);
    lay->addWidget(holder, 0, Qt::AlignHCenter);
    return col;
}

// A stored value that is not an integer text keeps the default; out-of-range values are
// clamped by the spin box.
void load_value(const QSettings &s, const QString &key, QSpinBox *spin) {
    // A key that was never stored gives an invalid variant, and the box keeps the default it was
    // built with.
    const QVariant v = s.value(key);
    if (!v.isValid())
        return;
    bool ok = false;
    // Parsed wider than int so that the clamp comes before the narrowing cast. For a box of 0 to
    // 999, " 40 " gives 40, "5000" gives 999 and "-3" gives 0, while "12.5" fails to parse and
    // changes nothing.
    const long long n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    spin->setValue(static_cast<int>(std::clamp<long long>(n, spin->minimum(), spin->maximum())));
}
} // namespace

TrialPage::TrialPage(TeamChangeCallback team_change, RowUpdateCallback row_update, QWidget *parent)
    : QWidget(parent)
    , on_team_change(std::move(team_change))
    , on_row_update(std::move(row_update)) {
    _build_header();

    // Loading first, handlers after: construction must neither write the store nor notify.
    _load_setup();
    // _save_setup() does not look at _loading, so attempt points that load_setup() changes are
    // stored in the settings as well.
    for (QSpinBox *s : {p1, p2, p3, kd_penalty, rv_penalty})
        connect(s, &QSpinBox::valueChanged, this, [this] { _save_setup(); });

    rows.reserve(9);
    for (int i = 0; i < 9; ++i) {
        rows.emplace_back(i, this);
        // The handlers below capture the row's index, not this reference, so they do not depend on
        // where the vector keeps its elements.
        ObstacleRow &row = rows.back();
        connect(row.name, &QLineEdit::editingFinished, this, [this] { _setup_changed(); });
        // The line edit has no signal for a mouse press; the filter is how a press on the name
        // reaches _on_row_clicked().
        row.name->installEventFilter(this);
        for (int a = 1; a <= 3; ++a) {
            connect(row.pair(a).fail, &QPushButton::clicked, this,
                    [this, i, a] { _toggle_attempt(i, a, QStringLiteral("fail")); });
            connect(row.pair(a).pass, &QPushButton::clicked, this,
                    [this, i, a] { _toggle_attempt(i, a, QStringLiteral("pass")); });
        }
        connect(row.kd, &QSpinBox::valueChanged, this, [this, i] { _on_counter_changed(i); });
        connect(row.rv, &QSpinBox::valueChanged, this, [this, i] { _on_counter_changed(i); });
    }

    // Only the middle column has a stretch factor, so extra window width goes to the rows while
    // the side columns keep their own.
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(40);
    page->addWidget(_build_left_column(), 0);
    page->addWidget(_build_right_column(), 1);
    page->addWidget(_build_teams_column(), 0);

    // The team-change handler loads the rows before the page colours the list.
    connect(team_big, &QLineEdit::editingFinished, this, [this] {
        if (!_team_confirmed(team_in_box()))
            return;
        _team_changed();
        _on_team_entered();
    });
    connect(ok_team_btn, &QPushButton::clicked, this, [this] { _on_ok_team_clicked(); });
    // The page's FINISH handler runs before the main window's, which listens to finish_confirmed.
    connect(finish_trial_btn, &QPushButton::clicked, this, [this] {
        if (confirm_finish && !confirm_finish())
            return;
        _on_finish_clicked();
        emit finish_confirmed();
    });
    // No team is entered yet, so the rows start with their inputs off; init_rows_from_team() or a
    // press on a name field opens one later.
    for (ObstacleRow &row : rows)
        row.disable_inputs();

    // A second handler on the attempt values. Slots run in the order they were connected, so the
    // value is stored before the callback hears of it. The two penalties are left out:
    // read_setup() does not carry them.
    for (QSpinBox *s : {p1, p2, p3})
        connect(s, &QSpinBox::valueChanged, this, [this] { _setup_changed(); });

    // Runs once control is back in the event loop, when the name fields may have got their real
    // width. With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { _sync_header_offset(); });
}

// Creates the header as a child of the page; _build_right_column() later moves it above the rows.
// Nothing is connected here, so the stored values can be loaded without setting off a handler.
void TrialPage::_build_header() {
    hdr_wrap = new QWidget(this);
    hdr = new QHBoxLayout(hdr_wrap);
    hdr->setContentsMargins(0, 0, 0, 0);
    hdr->setSpacing(4);

    _hdr_left_spacer = new QWidget(hdr_wrap);
    _hdr_left_spacer->setObjectName(QStringLiteral("trialHeaderSpacer"));
    // A placeholder width: _sync_header_offset() sets the real one once the name fields can be
    // measured.
    _hdr_left_spacer->setFixedWidth(0);
    hdr->addWidget(_hdr_left_spacer);

    const QString c1 = tr("Points 1º attempt");
    const QString c2 = tr("Points 2º attempt");
    const QString c3 = tr("Points 3º attempt");
    // The three reads below index straight into this list, so it must hold at least three values,
    // in attempt order.
    const QVector<int> points = default_attempt_points();
    p1 = make_header_spin(hdr_wrap, 999, points[0], c1);
    hdr->addWidget(make_header_column(hdr_wrap, c1, false, p1, 180));
    p2 = make_header_spin(hdr_wrap, 999, points[1], c2);
    hdr->addWidget(make_header_column(hdr_wrap, c2, false, p2, 180));
    p3 = make_header_spin(hdr_wrap, 999, points[2], c3);
    hdr->addWidget(make_header_column(hdr_wrap, c3, false, p3, 180));

    const QString ckd = tr("knocked down");
    const QString crv = tr("reverse");
    const TrialPenalties penalties = default_trial_penalties();
    kd_penalty = make_header_spin(hdr_wrap, 50, penalties.knock_down, ckd);
    rv_penalty = make_header_spin(hdr_wrap, 50, penalties.reverse, crv);
    hdr->addWidget(make_header_column(hdr_wrap, ckd, true, kd_penalty, 140));
    hdr->addSpacing(16);
    hdr->addWidget(make_header_column(hdr_wrap, crv, true, rv_penalty, 140));
}

QWidget *TrialPage::_build_left_column() {
    auto *col = new QWidget(this);
    auto *lay = new QVBoxLayout(col);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(24);

    auto *hint = new QLabel(tr("SET UP TRIAL:"), col);
    hint->setObjectName(QStringLiteral("trialHint"));
    lay->addWidget(hint, 0, Qt::AlignLeft);
    lay->addSpacing(12);
    // Together with the stretch of 2 further down, this shares out the spare height: of 300 spare
    // pixels, 100 go above the team block and 200 between OK TEAM and FINISH.
    lay->addStretch(1);

    team_big = new QLineEdit(col);
    team_big->setObjectName(QStringLiteral("trialTeamBox"));
    team_big->setAlignment(Qt::AlignCenter);
    team_big->setFixedSize(220, 80);
    team_big->setAccessibleName(tr("TEAM del trial"));
    lay->addWidget(team_big, 0, Qt::AlignHCenter);

    team_notice = new QLabel(col);
    team_notice->setObjectName(QStringLiteral("trialTeamNotice"));
    team_notice->setAlignment(Qt::AlignCenter);
    team_notice->setWordWrap(true);
    // As wide as the box above; the style sheet keeps room for one line, so the boxes below do
    // not move when a notice comes or goes.
    team_notice->setFixedWidth(220);
    lay->addWidget(team_notice, 0, Qt::AlignHCenter);

    team_names = new QLabel(col);
    team_names->setObjectName(QStringLiteral("trialTeamNames"));
    team_names->setAlignment(Qt::AlignCenter);
    team_names->setWordWrap(true);
    // Without this the label would guess the format, and a name that looks like markup would be
    // rendered instead of shown as typed.
    team_names->setTextFormat(Qt::PlainText);
    team_names->setFixedWidth(220);
    team_names->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(team_names, 0, Qt::AlignHCenter);

    // The word stands in the box only until a total is first shown; _show_total() then overwrites
    // it with the number.
    total_big = new QLineEdit(tr("points"), col);
    total_big->setObjectName(QStringLiteral("trialTotalBox"));
    total_big->setReadOnly(true);
    total_big->setAlignment(Qt::AlignCenter);
    total_big->setFixedSize(220, 80);
    total_big->setAccessibleName(tr("Totale del trial"));
    lay->addWidget(total_big, 0, Qt::AlignHCenter);
    lay->addSpacing(8);

    ok_team_btn = new QPushButton(tr("OK TEAM"), col);
    ok_team_btn->setObjectName(QStringLiteral("trialOkTeamBtn"));
    ok_team_btn->setFixedSize(220, 60);
    ok_team_btn->setEnabled(false);
    ok_team_btn->setAccessibleName(tr("Conferma TEAM"));
    lay->addWidget(ok_team_btn, 0, Qt::AlignHCenter);
    lay->addStretch(2);

    finish_trial_btn = new QPushButton(tr("FINISH"), col);
    finish_trial_btn->setObjectName(QStringLiteral("trialFinishBtn"));
    finish_trial_btn->setFixedSize(220, 60);
    // _recompute_row_points() turns this on, so FINISH stays off until a row has been scored or a
    // counter changed.
    finish_trial_btn->setEnabled(false);
    finish_trial_btn->setAccessibleName(tr("Chiudi il trial"));
    lay->addWidget(finish_trial_btn, 0, Qt::AlignHCenter);
    lay->addSpacing(40);
    return col;
}

QWidget *TrialPage::_build_right_column() {
    auto *col = new QWidget(this);
    auto *lay = new QVBoxLayout(col);
    lay->setContentsMargins(24, 4, 24, 24);
    lay->setSpacing(16);

    // Moves the header, built earlier as a child of the page, into this column. It shares the left
    // edge of the rows below, which is what lets the spacer line the two up.
    hdr_wrap->setParent(col);
    lay->addWidget(hdr_wrap, 0, Qt::AlignLeft);
    lay->addSpacing(6);
    auto *sep = new QFrame(col);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Plain);
    sep->setFixedHeight(2);
    sep->setStyleSheet(QStringLiteral("background:#1db954;"));
    lay->addWidget(sep);
    lay->addSpacing(18);

    auto *rows_box = new QWidget(col);
    auto *rows_lay = new QVBoxLayout(rows_box);
    rows_lay->setContentsMargins(0, 0, 0, 0);
    rows_lay->setSpacing(8);
    // The rows must already exist here: the loop only moves their widgets into the box, and a row
    // added later would not be laid out.
    for (ObstacleRow &row : rows) {
        row.widget->setParent(rows_box);
        rows_lay->addWidget(row.widget);
    }
    lay->addWidget(rows_box);
    lay->addStretch(1);

    total_label = new QLabel(tr("Totale trial: %1").arg(0), col);
    total_label->setObjectName(QStringLiteral("trialTotalLabel"));
    set_plain_text_colour(total_label);
    lay->addWidget(total_label, 0, Qt::AlignRight);
    return col;
}

QWidget *TrialPage::_build_teams_column() {
    auto *col = new QWidget(this);
    auto *lay = new QVBoxLayout(col);
    lay->setSpacing(6);
    auto *caption = new QLabel(tr("TEAMS"), col);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color:#ddd; font: 11pt 'Arial';"));
    lay->addWidget(caption);
    // A view does not take ownership of its model, so the page is given as the parent and deletes
    // both list models with itself.
    _teams = new TeamListModel(this);
    _teams->set_centred(true);
    scanned_list = new QListView(col);
    scanned_list->setModel(_teams);
    scanned_list->setObjectName(QStringLiteral("trialTeamsList"));
    scanned_list->setFixedWidth(120);
    // Every item is one line of the same font: the list need not measure each one.
    scanned_list->setUniformItemSizes(true);
    scanned_list->setStyleSheet(
        QStringLiteral("QListView{background:#111;color:#eee;border:1px solid #333; font: 16pt 'Arial';}"));
    scanned_list->setAccessibleName(tr("TEAM"));
    // The team being scored is the selected item: its highlight shows the yellow look.
    QPalette pal = scanned_list->palette();
    // Both groups are set so that the yellow stays when the window loses activation; the view then
    // paints with the Inactive colours.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor(0xFF, 0xFF, 0x66));
        pal.setColor(g, QPalette::HighlightedText, QColor(0, 0, 0));
    }
    scanned_list->setPalette(pal);
    // The list only shows the teams: a selection made by the operator would paint a team yellow as
    // if it were being scored.
    scanned_list->setFocusPolicy(Qt::NoFocus);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the list itself would
    // not see the clicks.
    scanned_list->viewport()->installEventFilter(this);
    lay->addWidget(scanned_list, 1);

    // The crews scanned that have not ridden yet, so none is forgotten before FINISH.
    to_ride_label = new QLabel(col);
    to_ride_label->setObjectName(QStringLiteral("trialToRideLabel"));
    to_ride_label->setAlignment(Qt::AlignCenter);
    to_ride_label->setStyleSheet(QStringLiteral("color:#ddd; font: 11pt 'Arial';"));
    lay->addWidget(to_ride_label);
    _to_ride = new TeamListModel(this);
    to_ride_list = new QListView(col);
    to_ride_list->setModel(_to_ride);
    to_ride_list->setObjectName(QStringLiteral("trialToRideList"));
    to_ride_list->setFixedWidth(120);
    to_ride_list->setUniformItemSizes(true);
    to_ride_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    to_ride_list->setStyleSheet(QStringLiteral(
        "QListView{background:#111;color:#ff9f0a;border:1px solid #333; font: 16pt 'Arial';}"));
    to_ride_list->setAccessibleName(tr("TEAM scansionati senza risultato del trial"));
    to_ride_list->setFocusPolicy(Qt::NoFocus);
    to_ride_list->setSelectionMode(QAbstractItemView::NoSelection);
    lay->addWidget(to_ride_list, 1);
    // Gives the caption its first text, "TO RIDE: 0". It needs the label, the list and the model,
    // so it comes after all three.
    set_teams_to_ride({});
    reset_trial_btn = new QPushButton(tr("Rifai trial\u2026"), col);
    reset_trial_btn->setObjectName(QStringLiteral("trialResetBtn"));
    reset_trial_btn->setFixedWidth(120);
    reset_trial_btn->setToolTip(tr("Azzera il trial di un TEAM già valutato, per valutarlo di nuovo"));
    reset_trial_btn->setAccessibleName(tr("Rifai il trial di un TEAM"));
    // The click opens a question; the keyboard stays in the team box.
    reset_trial_btn->setFocusPolicy(Qt::NoFocus);
    // One signal is connected straight to the other: the page leaves the question and the reset to
    // whoever listens.
    connect(reset_trial_btn, &QPushButton::clicked, this, &TrialPage::reset_requested);
    lay->addWidget(reset_trial_btn);
    return col;
}

// Replaces the whole list. One label is enough to switch the entire list to the layout for names;
// follow_team_to_ride() is the way to change a single team.
void TrialPage::set_teams_to_ride(const QStringList &teams, const QHash<QString, QString> &labels) {
    _name_to_ride_rows(!labels.isEmpty());
    QHash<QString, QString> shown;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        shown.insert(it.key(), _to_ride_text(it.value()));
    _to_ride->set_teams(sorted_by_team_number(teams), TeamListModel::Look::plain, shown);
    // Counts the model's rows rather than the teams passed in, so the caption agrees with what is
    // listed.
    to_ride_label->setText(tr("TO RIDE: %1").arg(_to_ride->rowCount()));
}

// Changes one row in place and leaves the rest of the list alone. Wrapping and type size stay as
// the last set_teams_to_ride() chose them.
void TrialPage::follow_team_to_ride(const QString &key, bool to_ride, const QString &label) {
    // An empty label is passed on as no text, not as a blank one, so that the key can be shown
    // instead.
    if (to_ride)
        _to_ride->insert_in_order(key, label.isEmpty() ? QString() : _to_ride_text(label));
    else
        _to_ride->remove_in_order(key);
    to_ride_label->setText(tr("TO RIDE: %1").arg(_to_ride->rowCount()));
}

// "A · B" becomes A and B on two lines. Only a dot with a space on both sides splits; a dot inside
// a name stays. The parameter is a copy, so the caller's text is untouched.
QString TrialPage::_to_ride_text(QString label) {
    return label.replace(QStringLiteral(" \u00b7 "), QStringLiteral("\n"));
}

void TrialPage::_name_to_ride_rows(bool named) {
    // With names each crew takes a few lines of smaller type: the column keeps its width, which
    // a small screen has no room to give.
    if (to_ride_list->wordWrap() == named)
        return;
    to_ride_list->setWordWrap(named);
    // Uniform sizes let the view measure one item and reuse its height, which holds for team
    // numbers but not for names that take different numbers of lines.
    to_ride_list->setUniformItemSizes(!named);
    // A new sheet replaces the old one entirely, so the colours and border are repeated here;
    // change them in _build_teams_column() too.
    to_ride_list->setStyleSheet(
        QStringLiteral(
            "QListView{background:#111;color:#ff9f0a;border:1px solid #333; font: %1pt 'Arial';}%2")
            .arg(named ? 11 : 16)
            .arg(named ? QStringLiteral("QListView::item{padding:2px 0; border-bottom:1px solid #333;}")
                       : QString()));
}

void TrialPage::show_team_names(const QString &names) {
    team_names->setText(names);
}

void TrialPage::_load_setup() {
    const QSettings s(SETTINGS_ORG, SETTINGS_APP);
    load_value(s, QStringLiteral("trial/p1"), p1);
    load_value(s, QStringLiteral("trial/p2"), p2);
    load_value(s, QStringLiteral("trial/p3"), p3);
    load_value(s, QStringLiteral("trial/kd"), kd_penalty);
    load_value(s, QStringLiteral("trial/rv"), rv_penalty);
}

// Writes all five values whichever one changed. The keys must match those in _load_setup(), or a
// value would be stored and never read back.
void TrialPage::_save_setup() {
    QSettings s(SETTINGS_ORG, SETTINGS_APP);
    s.setValue(QStringLiteral("trial/p1"), p1->value());
    s.setValue(QStringLiteral("trial/p2"), p2->value());
    s.setValue(QStringLiteral("trial/p3"), p3->value());
    s.setValue(QStringLiteral("trial/kd"), kd_penalty->value());
    s.setValue(QStringLiteral("trial/rv"), rv_penalty->value());
}

// Takes the names of all rows, also those beyond the obstacles in use, so a name survives while
// its row is greyed out.
TrialSetup TrialPage::read_setup() const {
    TrialSetup s;
    s.attempt_points = {p1->value(), p2->value(), p3->value()};
    for (const ObstacleRow &row : rows)
        s.obstacle_names << row.name->text();
    return s;
}

void TrialPage::load_setup(const QVector<int> &attempt_points, const QStringList &obstacle_names) {
    // Mutes _setup_changed(), which the attempt boxes would otherwise call for each value set
    // below. Clear it again on any new way out, or later edits would no longer be passed on.
    _loading = true;
    // A short list sets what it has; the other values stay as they are.
    QSpinBox *const spins[] = {p1, p2, p3};
    // With {50, 30} the first two boxes change and the third keeps its value.
    for (int k = 0; k < 3 && k < attempt_points.size(); ++k)
        spins[k]->setValue(attempt_points[k]);
    const size_t n = std::min(rows.size(), static_cast<size_t>(obstacle_names.size()));
    // Cut to nine characters, the length _fit_obst_name_width() makes room for. setText() does not
    // emit editingFinished, so names do not notify by themselves.
    for (size_t k = 0; k < n; ++k)
        rows[k].name->setText(obstacle_names[static_cast<int>(k)].left(9));
    _loading = false;
}

// Tells the callback that only the setup changed. The text of the team box goes along as typed,
// even if that team was not entered.
void TrialPage::_setup_changed() {
    if (_loading)
        return;
    if (on_team_change)
        on_team_change(team_in_box(), true);
}

void TrialPage::_lock_header_once() {
    if (_header_locked)
        return;
    for (QSpinBox *s : {p1, p2, p3, kd_penalty, rv_penalty})
        s->setEnabled(false);
    _header_locked = true;
}

// Reached from attempt clicks; the flag spares the search through the child widgets after the
// first one.
void TrialPage::_maybe_lock_trial_header() {
    if (!trial_header_locked)
        lock_setup();
}

// Disabling a box stops only the operator: load_setup() can still change its value from code.
void TrialPage::lock_setup() {
    // The row counters have no object name, so this finds exactly the header spin boxes.
    const auto spins = findChildren<QSpinBox *>(QStringLiteral("hdrSpin"));
    for (QSpinBox *s : spins)
        s->setEnabled(false);
    trial_header_locked = true;
}

// Reads the first row for all of them, so the rows must exist and share one width. With a name
// field 200 px wide the spacer becomes 32 + 200 + 2 = 234 px.
void TrialPage::_sync_header_offset() {
    // Index label + name field + the space after it: the header columns then stand over the pairs.
    _hdr_left_spacer->setFixedWidth(32 + rows.front().name->width() + 2);
}

void TrialPage::_fit_obst_name_width() {
    QLineEdit *first = rows.front().name;
    // Applies the style sheet's font before it is measured; on an unpolished widget the width
    // could come from the default font.
    first->ensurePolished();
    // Nine of a wide letter plus 32 px of spare room: if a W takes 15 px, the field becomes 9 × 15
    // + 32 = 167 px.
    const int w = QFontMetrics(first->font()).horizontalAdvance(QStringLiteral("WWWWWWWWW")) + 32;
    for (ObstacleRow &row : rows)
        row.name->setFixedWidth(w);
}

void TrialPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _sync_header_offset();
}

void TrialPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The width is fitted first because the header offset is computed from it.
    _fit_obst_name_width();
    _sync_header_offset();
}

// Serves two kinds of watched widget: the viewport of the TEAMS list, whose mouse events are
// swallowed, and the name fields, whose presses are acted on and then passed along.
bool TrialPage::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type t = event->type();
    // The null check is needed because the name fields are watched before the list is built.
    // Returning true stops the mouse events listed; others, such as painting and the wheel, go
    // through.
    if (scanned_list && watched == scanned_list->viewport())
        return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
               t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
    // The second press of a quick double click arrives as a double-click event, so both types
    // count as a press.
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == watched) {
                _on_row_clicked(static_cast<int>(i));
                break;
            }
        }
    }
    // The field still gets the press (focus, cursor).
    return QWidget::eventFilter(watched, event);
}
