#pragma once

class QWidget;

/// Re-applies the style sheet to w after a dynamic property that the sheet tests has changed:
/// the toolkit does not re-evaluate property selectors by itself.
void repolish(QWidget *w);
