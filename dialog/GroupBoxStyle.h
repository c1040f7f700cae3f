#pragma once

#include <QHash>
#include <QProxyStyle>

// The application's style, with group boxes drawn as the layout assumes: the
// caption sits on the frame's top line, which runs through the middle of the
// caption's height, so that the controls placed below the caption lie inside
// the frame. Only the frame's place changes; its look stays the style's own.
class TGroupBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    TGroupBoxStyle();

    // The frame's top line, in pixels from the box's top, for a caption font
    // `textHeight` pixels high.
    static int FrameLine(int textHeight);
    // Where the caption starts, in pixels from the box's left edge.
    static constexpr int kCaptionLeft = 8;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override;

private:
    // How far below the top of the rectangle it is given the base style draws a
    // group box frame's top line, for the font of `option`.
    int BaseFrameLine(const QStyleOption& option) const;

    mutable QHash<int, int> m_baseFrameLines;
};
