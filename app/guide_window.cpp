/*
 * Displays the guide's Markdown pages in a window of their own. GuideWindow turns a file path and
 * a section into a URL whose fragment is the section, and GuideBrowser loads the page, writes
 * anchors into its headings, sets the picture widths and then scrolls. That order matters, since a
 * fragment can be reached only once the anchors exist.
 */
#include "app/guide_window.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

// "Day 2: setup_A" becomes "day-2-setup_a". Each space gives its own dash, so "A & B" becomes
// "a--b": the mark between the spaces goes, both dashes stay.
QString GuideBrowser::heading_anchor(const QString &title) {
    QString anchor;
    for (const QChar c : title.trimmed()) {
        if (c.isLetterOrNumber())
            anchor += c.toLower();
        else if (c == u' ' || c == u'-')
            anchor += u'-';
        else if (c == u'_')
            anchor += c;
    }
    return anchor;
}

void GuideBrowser::doSetSource(const QUrl &url, QTextDocument::ResourceType type) {
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    // A link within the open page differs only in its fragment and just scrolls, without a reload.
    // An empty document is loaded even when the URL is the same.
    if (page != source().adjusted(QUrl::RemoveFragment) || document()->isEmpty()) {
        if (type == QTextDocument::UnknownResource && page.path().endsWith(QLatin1String(".md")))
            type = QTextDocument::MarkdownResource;
        // The base class gets the page without its fragment, because the heading anchors are added
        // only after the load.
        QTextBrowser::doSetSource(page, type);
        _add_heading_anchors();
    }
    if (url.hasFragment())
        scrollToAnchor(url.fragment());
    else
        verticalScrollBar()->setValue(0);
}

void GuideBrowser::_add_heading_anchors() {
    QSet<QString> taken;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        // A second heading of the same title gets -1, -2, ... as the guide's links expect.
        const QString base = heading_anchor(block.text());
        QString anchor = base;
        // Three headings "Setup" get setup, setup-1 and setup-2; a number already taken by another
        // title is passed over.
        for (int n = 1; taken.contains(anchor); ++n)
            anchor = base + u'-' + QString::number(n);
        taken.insert(anchor);

        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchor});
        // Merging adds the anchor and keeps the heading's size and weight, which setting the
        // format would replace.
        cursor.mergeCharFormat(format);
    }
    // The screenshots are 1920 pixels wide: shown at the width of the window's text instead.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            // A text fragment gives an invalid image format; a picture that already has a width
            // keeps it.
            if (!image.isValid() || image.width() > 0)
                continue;
            image.setWidth(PICTURE_WIDTH);
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // image is the fragment's own format plus the width, so replacing the format loses
            // nothing else.
            cursor.setCharFormat(image);
        }
    }
}

GuideWindow::GuideWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("guideWindow"));
    setWindowTitle(tr("Guida di VE Zuvuzid"));
    browser = new GuideBrowser(this);
    browser->setObjectName(QStringLiteral("guideBrowser"));
    browser->setAccessibleName(tr("Guida"));
    // Links outside the guide (a web page) go to the desktop's browser; the guide's own stay here.
    browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(GuideBrowser::PICTURE_WIDTH + 80, 800);

    auto *close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void GuideWindow::show_section(const QString &guide_path, const QString &section) {
    QUrl url = QUrl::fromLocalFile(QFileInfo(guide_path).absoluteFilePath());
    if (!section.isEmpty())
        url.setFragment(section);
    // This only changes the page; making the window visible is the caller's part.
    browser->setSource(url);
}
