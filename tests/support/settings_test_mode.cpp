// Linked into every test program: Qt's standard locations, and with them the settings store the
// program uses, point at a test folder (~/.qttest) instead of the user's own, so a test run by
// hand can neither read nor clear the operator's settings.

#include <QStandardPaths>

namespace {
// Runs before main(), before any QSettings has looked up the user's configuration folder (Qt
// keeps the first lookup).
const bool test_mode = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();
} // namespace
