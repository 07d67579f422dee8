#pragma once

#include <QTextBrowser>
#include <QWidget>

/// A browser of the guide's Markdown files: each heading is given the anchor its title makes in
/// the guide's own links ("The event day" → #the-event-day), so those links and show_section
/// reach it; pictures are loaded relative to the file and shown at one width.
class GuideBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    /// The width of the guide's pictures, in pixels (the height follows).
    static constexpr int PICTURE_WIDTH = 960;

    /// The anchor of a heading: lower case letters and digits, spaces as '-', other marks dropped.
    static QString heading_anchor(const QString &title);

protected:
    void doSetSource(const QUrl &url, QTextDocument::ResourceType type) override;

private:
    void _add_heading_anchors();
};

/// The user guide in a window of the program (F1), beside the main window and not modal.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget *parent = nullptr);

    /// Shows the guide file guide_path at the heading whose anchor is section, or at its top when
    /// section is empty.
    void show_section(const QString &guide_path, const QString &section);

private:
    GuideBrowser *browser; ///< object name `guideBrowser`
};
