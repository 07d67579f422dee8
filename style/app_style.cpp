/*
 * Supplies the look of the whole program as one Qt style sheet, returned as text for the caller to
 * apply. Rules reach widgets by class, by object name after the # sign and by dynamic property in
 * brackets, so renaming an object or changing a property value in the widget code silently drops
 * its styling here. Plain class rules such as the one for QPushButton set defaults, and the named
 * rules override only the properties they list. Qt does not recheck a bracketed property by itself
 * when it changes on a widget already shown: the widget has to be polished again before the new
 * colours appear.
 */
#include "style/app_style.h"

// Black theme for a dark hall: green marks what is current or done, red what failed or is still
// required. Order matters in two places: the disabled tab after the selected one, so a disabled
// current tab looks disabled, and the active ranking header after the hovered one, so it stays green.
QString app_style_sheet() {
    // The more specific selector wins wherever it stands; order decides only between equals. A
    // finishBtn changes just its padding and keeps the grey background and bold 18pt of
    // QPushButton, and a liveAddress label inside boardLive gets 16pt instead of 11pt because two
    // names outweigh one. An attemptBtn that is both checked and disabled needs its own rules with
    // both states: without them the later disabled rule would turn a chosen fail from #ff3b30 to
    // grey #333 and hide the result. The raw string ends at the first closing parenthesis followed
    // by a double quote, so no rule may contain that pair.
    return QStringLiteral(R"(
QWidget#root { background:#000; color:#BFFFBF; }
QTabWidget::pane { border:0; }
QTabBar::tab { background:#2b2b2b; color:#bbb; margin-right:4px; padding:14px 0; min-height:56px; font: 16pt "Arial"; }
QTabBar::tab:selected { background:#1db954; color:#000; }
QTabBar::tab:disabled { background:#333; color:#777; }
QWidget#header { background:#000; }
QLabel#appTitle { color:#39ff14; font: 28pt "Arial Black"; }
QLabel#byline { color:#ff4dff; font: 12pt "Arial"; }
QLineEdit#eventTitle { background:#111; color:#e6e6e6; border:2px solid #333; padding:10px 14px; font: 22pt "Arial"; }
QLineEdit#eventTitle[required="true"] { border:2px solid #c44; }
QLineEdit#eventDate { background:#111; color:#e6e6e6; border:2px solid #333; padding:6px 10px; font: 12pt "Arial"; }
QLineEdit#eventDate[required="true"] { border:2px solid #c44; }
QLineEdit#counter { background:#fff; color:#000; border:2px solid #222; font:bold 22pt "Arial"; border-radius:6px; }
QPushButton#hdrBtn { background:#222; color:#ddd; border:1px solid #444; padding:4px 10px; border-radius:4px; font: 10pt "Arial"; }
QPushButton#hdrBtn:hover { background:#2e2e2e; }
QToolButton#hdrBtn { background:#222; color:#ddd; border:1px solid #444; padding:4px 18px 4px 10px; border-radius:4px; font: 10pt "Arial"; }
QToolButton#hdrBtn:disabled { color:#777; }
QToolButton#hdrBtn:checked { background:#1db954; color:#000; }
QPushButton#hdrBtn:checked { background:#1db954; color:#000; }
QLabel#trialLabel { color:#ddd; font: 11pt "Arial"; }
QLabel#liveAddress { color:#1db954; font: bold 11pt "Arial"; }
QWidget#boardLive QLabel#liveAddress { color:#1db954; font: bold 16pt "Arial"; }
QLabel:disabled { color:#777; }
QPushButton { background:#cfcfcf; color:#000; border:none; border-radius:6px; padding:14px 20px; font:bold 18pt; }
QWidget#card QPushButton#toggleBtn { background:#3a3a3a; color:#e6e6e6; border:1px solid #4a4a4a; border-radius:8px; }
QWidget#card QPushButton#toggleBtn:checked { background:#1db954; color:#000; }
QDoubleSpinBox { background:#d5ffd5; border:1px solid #0a0; padding:4px 6px; border-radius:4px; font:12pt; }
QPushButton#pmBtn { background:#1f1f1f; color:#eee; border:1px solid #3a3a3a; border-radius:4px; font:bold 14pt; padding:0; }
QLineEdit#scanInput { background:#111; color:#ddd; border:1px solid #444; padding:10px; font:12pt; }
QLineEdit#metaBox { background:#111; color:#ddd; border:1px solid #333; padding:10px; font:11pt; }
QLineEdit#crewFilter { background:#111; color:#ddd; border:1px solid #444; padding:6px 10px; font:12pt; }
QLabel#saveNotice { background:#c00; color:#fff; padding:10px 14px; font:bold 14pt "Arial"; }
QLabel#scannedLabel { background:#1db954; color:#000; font:36pt "Arial Black"; }
QLabel#scannerNotice, QLabel#standbyNotice { background:#ffb000; color:#000; padding:8px 14px; font:bold 14pt "Arial"; }
QLabel#doneNotice { background:#1db954; color:#000; padding:6px 12px; font: bold 14pt "Arial"; }
QLabel#scanOutcome { padding:8px 16px; border-radius:6px; }
QLabel#scanOutcome[outcome="rejected"] { background:#ff3b30; color:#fff; font:30pt "Arial Black"; }
QLabel#scanOutcome[outcome="accepted"] { background:#111; color:#1db954; border:2px solid #1db954; font:22pt "Arial"; }
QLabel#scanOutcome[outcome="off_list"] { background:#111; color:#ffb020; border:2px solid #ffb020; font:bold 22pt "Arial"; }
QLabel#scanToScanLabel { color:#ddd; font: bold 14pt "Arial"; }
QListView#scanToScanList { background:#111; color:#e6e6e6; border:1px solid #333; font: 12pt "Arial"; }
QLabel#correctionsScanOutcome { padding:8px 16px; border-radius:6px; font:bold 16pt "Arial"; }
QLabel#correctionsScanOutcome[outcome="rejected"] { background:#ff3b30; color:#fff; }
QLabel#correctionsScanOutcome[outcome="accepted"] { background:#111; color:#1db954; border:2px solid #1db954; }
QLabel#correctionsScanOutcome[outcome="off_list"] { background:#111; color:#ffb020; border:2px solid #ffb020; }
QPushButton#finishBtn { padding:16px 24px; }
QSpinBox { background:#ffffff; color:#000; border:1px solid #444; border-radius:6px; padding:6px 16px; min-height: 34px; min-width: 96px; font: bold 15pt "Arial"; }
QSpinBox::up-button, QSpinBox::down-button { width: 24px; }
QSpinBox:disabled { background:#222; color:#777; border:1px solid #333; }
QSpinBox#hdrSpin { padding: 4px 8px; min-width: 60px; min-height: 30px; font: bold 14pt "Arial"; }
QSpinBox#hdrSpin::up-button, QSpinBox#hdrSpin::down-button { width: 0; height: 0; margin: 0; padding: 0; border: 0; }
QLineEdit#obstName { background:#ffffff; color:#000; border:1px solid #444; border-radius:6px; padding:6px 16px; min-height:34px; font: bold 15pt "Arial"; }
QLineEdit#obstName:disabled { background:#222; color:#777; }
QPushButton#attemptBtn { border:1px solid #444; border-radius:4px; }
QPushButton#attemptBtn[role="fail"] { background:#b22; color:#fff; border:1px solid #444; }
QPushButton#attemptBtn[role="pass"] { background:#1db954; color:#000; border:1px solid #444; }
QPushButton#attemptBtn[role="fail"]:checked { background:#ff3b30; border:1px solid #b2241b; color:#fff; }
QPushButton#attemptBtn[role="pass"]:checked { background:#1db954; border:1px solid #128a3e; color:#000; }
QPushButton#attemptBtn[role="fail"]:disabled, QPushButton#attemptBtn[role="pass"]:disabled { background:#333; color:#666; border:1px solid #333; }
QPushButton#attemptBtn[role="fail"]:disabled:checked { background:#ff3b30; border:1px solid #b2241b; color:#fff; }
QPushButton#attemptBtn[role="pass"]:disabled:checked { background:#1db954; border:1px solid #128a3e; color:#000; }
QLabel#trialHint { color:#ff3b30; font: 36pt "Arial"; font-weight: bold; }
QLineEdit#trialTeamBox, QLineEdit#trialTotalBox { background:#ffffff; color:#000000; border:2px solid #bbbbbb; border-radius:6px; padding:8px 12px; font: 28pt "Arial"; font-weight:600; }
QLineEdit#trialTotalBox:read-only { background:#f5f5f5; }
QLabel#trialTeamNotice { color:#ff3b30; font: bold 14pt "Arial"; min-height: 30px; }
QLabel#trialTeamNames { color:#e6e6e6; font: bold 12pt "Arial"; min-height: 44px; }
QPushButton#trialOkTeamBtn { background:#1db954; color:#000; font:bold 18pt; }
QPushButton#trialOkTeamBtn:disabled { background:#2b2b2b; color:#777; }
QPushButton#trialFinishBtn { background:#ff3b30; color:#000; border:2px solid #772222; border-radius:8px; font: 20pt "Arial"; font-weight:700; padding:10px 20px; }
QPushButton#trialFinishBtn:disabled { background:#a44; color:#222; }
QLabel#rkHdr { color:#e6e6e6; font: 18pt "Arial Black"; }
QLabel#rkHdr:hover { color:#ffffff; }
QLabel#rkHdr[active="true"] { color:#1db954; }
QLabel#rankingClassCaption { color:#ddd; font: bold 14pt "Arial"; }
QComboBox#rankingClassBox { background:#222; color:#fff; border:1px solid #555; border-radius:4px; padding:4px 10px; font: bold 14pt "Arial"; }
QComboBox#rankingClassBox QAbstractItemView { background:#222; color:#fff; selection-background-color:#ffcc00; selection-color:#000; }
QPushButton#rankingClassPdfBtn, QPushButton#entriesImportBtn, QPushButton#entriesAddBtn, QPushButton#entriesChangeBtn, QPushButton#entriesRemoveBtn, QPushButton#entriesDnsBtn, QPushButton#entriesRitBtn, QPushButton#entriesClearStatusBtn, QPushButton#entriesClassPdfBtn { background:#3a3a3a; color:#e6e6e6; border:1px solid #555; padding:8px 14px; font: bold 12pt "Arial"; }
QPushButton#entriesChangeBtn:disabled, QPushButton#entriesRemoveBtn:disabled, QPushButton#entriesDnsBtn:disabled, QPushButton#entriesRitBtn:disabled, QPushButton#entriesClearStatusBtn:disabled { background:#222; color:#666; }
QTreeWidget#entriesList { background:#111; color:#e6e6e6; border:1px solid #333; font: 12pt "Arial"; }
QTreeWidget#entriesList::item:selected { background:#ffcc00; color:#000; }
QTreeWidget#entriesList QHeaderView::section { background:#222; color:#ddd; border:0; border-right:1px solid #333; padding:6px; font: bold 12pt "Arial"; }
QLabel#entriesSummary { color:#ddd; font: bold 13pt "Arial"; }
QListWidget#rkList { background:#111; color:#ffffff; border:1px solid #333; font: 24pt "Arial"; }
QListWidget#rkList::item { padding: 10px 6px; }
QLabel#boardTitle { color:#e6e6e6; font: 28pt "Arial Black"; }
QLabel#boardFooter { color:#bbb; font: 14pt "Arial"; }
QLabel#boardFooter[failed="true"] { color:#ff3b30; }
QLabel#boardPage { color:#e6e6e6; font: bold 14pt "Arial"; }
QProgressBar#boardProgress { background:#111; border:0; }
QProgressBar#boardProgress::chunk { background:#1db954; }
QListView#crewsList, QTreeWidget#correctionsList { background:#111; color:#e6e6e6; border:1px solid #333; font: 13pt "Arial"; }
QListView#crewsList::item { padding: 4px 6px; }
QListView#crewsList::item:selected { background:#ffcc00; color:#000; }
QPushButton#removeScanBtn, QPushButton#addCrewBtn, QPushButton#crewSheetBtn, QPushButton#trialResetBtn { background:#3a3a3a; color:#e6e6e6; border:1px solid #555; padding:8px 14px; font: bold 12pt "Arial"; }
QPushButton#removeScanBtn:disabled, QPushButton#addCrewBtn:disabled, QPushButton#crewSheetBtn:disabled, QPushButton#trialResetBtn:disabled { background:#222; color:#666; }
QTreeWidget#correctionsList QHeaderView::section { background:#222; color:#ddd; border:0; border-right:1px solid #333; padding:6px; font: bold 12pt "Arial"; }
QTreeWidget#correctionsList::item { padding: 4px 6px; border-bottom:1px solid #222; }
QLabel#correctionsCaption { color:#ddd; font: bold 14pt "Arial"; }
QWidget#mergeBody { background:#000; }
QLabel#mergeCaption { color:#fff; font: bold 14pt "Arial"; padding-top:8px; }
QLabel#mergeFile, QLabel#mergeAddition { color:#ddd; font: 12pt "Arial"; }
QLabel#mergeLeftOut { color:#ffb020; font: bold 12pt "Arial"; }
QLabel#mergeHead { color:#BFFFBF; font: bold 12pt "Arial"; }
QLabel#mergeTeam { color:#fff; font: bold 13pt "Arial"; }
QLabel#mergeOurs, QLabel#mergeTheirs { color:#fff; font: 12pt "Arial"; }
QLabel#mergeDifference { color:#ffb000; font: 12pt "Arial"; }
QRadioButton#mergeKeepOurs, QRadioButton#mergeTakeTheirs { color:#fff; font: bold 12pt "Arial"; spacing:8px; }
QRadioButton#mergeKeepOurs::indicator, QRadioButton#mergeTakeTheirs::indicator { width:14px; height:14px; border-radius:9px; border:2px solid #ddd; background:#111; }
QRadioButton#mergeKeepOurs::indicator:checked, QRadioButton#mergeTakeTheirs::indicator:checked { background:#1db954; border-color:#1db954; }
QLabel#resultsStamp { color:#aaa; font: bold 15pt "Arial"; padding:4px 10px; }
QLabel#resultsStamp[state="issued"] { color:#000; background:#ffcc00; }
QLabel#resultsStamp[state="final"] { color:#000; background:#1db954; }
QLabel#resultsCaption { color:#ddd; font: 12pt "Arial"; }
QSpinBox#protestMinutes { font: 12pt "Arial"; padding:4px; }
QPushButton#issueProvisionalBtn, QPushButton#declareFinalBtn, QPushButton#reopenResultsBtn, QPushButton#printBtn { background:#3a3a3a; color:#e6e6e6; border:1px solid #555; padding:8px 10px; font: bold 12pt "Arial"; }
QPushButton#issueProvisionalBtn:disabled, QPushButton#declareFinalBtn:disabled, QPushButton#reopenResultsBtn:disabled, QPushButton#printBtn:disabled { background:#222; color:#666; }
)");
}
