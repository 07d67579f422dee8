#include "style/app_style.h"

// Stand-in until the style sheet is written.
QString app_style_sheet() { return QString(); }
