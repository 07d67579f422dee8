#pragma once

class QWidget;

/// Gives a label without an object name the main window's text colour (PLAIN_TEXT_COLOR) in its
/// enabled states: style-sheet colours do not pass from the window to its children, and the
/// disabled colour still comes from the style sheet.
void set_plain_text_colour(QWidget *w);
