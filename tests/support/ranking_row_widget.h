#pragma once

#include <QString>

class QWidget;

/// One ranking row built as a widget of its own: position, team and value labels with the fonts,
/// colours, margins and spacing of a board row. The reference the drawn rows are compared with,
/// and the slow way the benchmark measures.
QWidget *ranking_row_widget(int pos, const QString &team, const QString &value);
