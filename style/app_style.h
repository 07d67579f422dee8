#pragma once

#include <QString>

/// The application style sheet: the black theme, set once on the main window.
QString app_style_sheet();
