// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QStaticText>
#include <QStringList>

namespace kelvaro {

// Lays out and draws the essay lines into an image: each line in the essay font and text
// colour, a line holding a single "-" as a horizontal rule in the separator colour.
class EssayRenderer final {
public:
    void setFont(const QFont& font);
    void setColors(const QColor& separator, const QColor& text);
    // With the wallpaper hidden the text sits on an opaque panel; otherwise only the text
    // (with a thin contrasting shadow, so it reads on any wallpaper) is drawn.
    void setOpaquePanel(bool opaque) { opaquePanel_ = opaque; }
    bool opaquePanel() const { return opaquePanel_; }

    // The most room the essay may take on the screen. A line too wide for it is cut short
    // with an ellipsis, and the lines that do not fit below are left out, so no text ever
    // ends up off the screen. An empty size leaves the essay as large as its lines.
    void setMaximumSize(const QSize& size);
    QSize maximumSize() const { return maximumSize_; }

    const QFont& font() const { return font_; }
    QColor textColor() const { return text_; }
    QColor separatorColor() const { return separator_; }
    // The colour of the panel or of the shadow: dark behind light text, light behind dark.
    QColor backdropColor() const;

    // The image has the logical size of the essay and the given device pixel ratio; what is
    // not drawn on is fully transparent.
    QImage render(const QStringList& lines, qreal devicePixelRatio = 1.0) const;
    // The lines as render draws them within the maximum size.
    QStringList fitted(const QStringList& lines) const;

    static bool isSeparator(const QString& line) { return line == QLatin1String("-"); }

private:
    struct LaidOut {
        QStaticText text;
        int advance = 0;
    };
    const LaidOut& laidOut(const QString& line) const;
    const QString& fittedLine(const QString& line, const QFontMetrics& metrics, int width) const;

    QFont font_;
    // Lines keep their layout, their width and their cut between refreshes; most of them come
    // back unchanged, and measuring a line shapes its text all over again.
    mutable QHash<QString, LaidOut> layouts_;
    mutable QHash<QString, QString> fittedLines_;
    QSize maximumSize_;
    QColor separator_ = QColor(0, 255, 0);
    QColor text_ = QColor(255, 255, 255);
    bool opaquePanel_ = false;
};

} // namespace kelvaro
