#pragma once

#include "app/dialogs.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVector>
#include <memory>

class MainWindow;
class QWidget;

/// A real MainWindow, shown, with every dialog answered instead of shown.
///
/// Dialogs: each call is recorded in `calls`. The next entry of `answers` (if any) is the answer;
/// otherwise a folder dialog answers `folder` (the temporary folder `dir` unless changed), a
/// question answers "no", a confirmation (FINISH) answers "yes", so that flows go on as the
/// operator who clicked meant, and a file dialog or a line dialog is cancelled.
///
///     WindowFixture f;
///     QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
///     f.scan(WindowFixture::meta_line(QStringLiteral("7")));
///     QCOMPARE(f.win->scan_count, 1);
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    /// Types title and date (digits only, e.g. "250524") into the header, checks the cards with
    /// these titles ("Accuracy", "CAP", "Speed Limits", "Regularity", "TRIAL"), sets N Obstacles
    /// and presses OK. True when the event file exists afterwards.
    bool create_event(const QStringList &criteria, const QString &title = QStringLiteral("Spring Rally 2024"),
                      const QString &date = QStringLiteral("250524"), int n_obst = 9);
    /// The same in another window (a second copy of the program), answered by this fixture.
    static bool create_event_in(MainWindow &w, const QStringList &criteria, const QString &title,
                                const QString &date = QStringLiteral("250524"), int n_obst = 9);

    /// Types line into the SCAN input and presses Return, as the scanner does.
    void scan(const QString &line);
    /// A keyboard scanner's burst: line and Return as key events to the window, which hands them
    /// to whatever widget has the keyboard focus, one right after the other.
    void scanner_burst(const QString &line);
    /// line and Return typed into whichever window has the keyboard now, as a keyboard-type device
    /// types: each key ms_per_key after the one before on the steady clock, which must be fixed
    /// (set_fixed_steady_ms) and is left at the time of the Return.
    static void type_into_active_window(const QString &line, qint64 ms_per_key);

    /// A separated-layout META line for team on date; the other fields are small fixed numbers.
    static QString meta_line(const QString &team, const QString &date = QStringLiteral("250524"));

    /// Sends one key press and release per character of text to w, then lets timers run.
    static void type(QWidget *w, const QString &text);
    /// Sends Return to w.
    static void press_return(QWidget *w);

    /// The event file written by the window (its db_path).
    QString event_file() const;
    /// Titles of the dialogs of one kind ("warning", "question", "folder", ...), in call order.
    QStringList titles(const QString &kind) const;

    QTemporaryDir dir;
    QString folder;
    QStringList answers;
    QVector<Dialogs::Call> calls;
    std::unique_ptr<MainWindow> win;
};
