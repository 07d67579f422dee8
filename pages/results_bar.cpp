/*
 * Draws the state of the issued results in one row and turns button presses into signals; it
 * issues, stores and prints nothing itself. State comes in only through show_state, which sets the
 * stamp text, its style and which controls are enabled together. A press changes nothing in the
 * row, so whoever handles the signal has to call show_state again for the new state to appear.
 */
#include "pages/results_bar.h"

#include "model/results_issue.h"
#include "pages/fitted_label.h"
#include "style/repolish.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
QPushButton *bar_button(const QString &text, const char *name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // The scanner types into whatever has the focus: a button here never takes it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

ResultsBar::ResultsBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("resultsBar"));
    // Shrinks rather than widening the window on a small screen.
    stamp_label = new FittedLabel(QString(), this);
    stamp_label->setObjectName(QStringLiteral("resultsStamp"));
    stamp_label->setAccessibleName(tr("Stato dei risultati"));
    stamp_label->setTextInteractionFlags(Qt::NoTextInteraction);

    auto *protest_caption = new QLabel(tr("Reclami:"), this);
    protest_caption->setObjectName(QStringLiteral("resultsCaption"));
    protest_spin = new QSpinBox(this);
    protest_spin->setObjectName(QStringLiteral("protestMinutes"));
    protest_spin->setAccessibleName(tr("Minuti per i reclami dopo la provvisoria"));
    protest_spin->setRange(0, MAX_PROTEST_MINUTES);
    protest_spin->setSingleStep(5);
    protest_spin->setSuffix(tr(" min"));
    // Replaces the number and its suffix while the spin box stands at its minimum; this works for
    // 0 only because the range starts there.
    protest_spin->setSpecialValueText(tr("nessuno"));
    protest_caption->setBuddy(protest_spin);

    issue_btn = bar_button(tr("Emetti provvisoria"), "issueProvisionalBtn", this);
    final_btn = bar_button(tr("Dichiara definitiva"), "declareFinalBtn", this);
    reopen_btn = bar_button(tr("Riapri risultati"), "reopenResultsBtn", this);
    print_btn = bar_button(tr("Stampa\u2026"), "printBtn", this);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(24, 12, 24, 0);
    lay->setSpacing(10);
    lay->addWidget(stamp_label, 1);
    lay->addWidget(protest_caption);
    lay->addWidget(protest_spin);
    lay->addWidget(issue_btn);
    lay->addWidget(final_btn);
    lay->addWidget(reopen_btn);
    lay->addSpacing(16);
    lay->addWidget(print_btn);

    // The minutes are read at the moment of the press, so the signal carries the value then in the
    // box.
    connect(issue_btn, &QPushButton::clicked, this, [this] { emit issue_requested(protest_minutes()); });
    connect(final_btn, &QPushButton::clicked, this, &ResultsBar::final_requested);
    connect(reopen_btn, &QPushButton::clicked, this, &ResultsBar::reopen_requested);
    connect(print_btn, &QPushButton::clicked, this, &ResultsBar::print_requested);
    // Starts in the not-issued state, so the label and the enabled buttons agree before the first
    // outside call.
    show_state(QString(), QString(), false);
}

void ResultsBar::show_state(const QString &stamp, const QString &protest, bool final_results) {
    QString text = stamp.isEmpty() ? tr("Risultati non ancora emessi") : stamp;
    if (!protest.isEmpty())
        text += QStringLiteral("  \u00b7  ") + protest;
    stamp_label->setText(text);
    // An empty stamp wins over final_results here, while the buttons below follow final_results
    // alone.
    stamp_label->setProperty("state", stamp.isEmpty() ? QStringLiteral("none")
                                      : final_results ? QStringLiteral("final")
                                                      : QStringLiteral("issued"));
    // A style sheet rule that selects on a property is not evaluated again when the property
    // changes, so this must come after setProperty.
    repolish(stamp_label);
    issue_btn->setEnabled(!final_results);
    final_btn->setEnabled(!final_results);
    protest_spin->setEnabled(!final_results);
    reopen_btn->setEnabled(final_results);
}

// Turns the box's 0 into nullopt, so callers never receive a zero-minute protest time.
std::optional<int> ResultsBar::protest_minutes() const {
    if (protest_spin->value() == 0)
        return std::nullopt;
    return protest_spin->value();
}
