/*
 * Draws group boxes with the caption on the frame's top line, leaving the frame's look to the base
 * style. subControlRect places caption, frame and contents from the caption font's height.
 * drawComplexControl clips the caption out, then has the base style draw the frame in a rectangle
 * shifted up by the offset BaseFrameLine measured, so the line lands at FrameLine. Measured
 * offsets are kept per text height, so each height is probed once.
 */
#include "GroupBoxStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

TGroupBoxStyle::TGroupBoxStyle() : QProxyStyle(QApplication::style()->name()) {}

int TGroupBoxStyle::FrameLine(int textHeight) {
    // This is the middle of the caption's height: a text 15 or 16 pixels high gives 7.
    return (textHeight - 1) / 2;
}

QRect TGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                     const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // Other controls, and options that are not group box options, go to the base style unchanged.
    if (control != CC_GroupBox || !box) return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect& area = box->rect;
    const int textHeight = box->fontMetrics.height();
    switch (subControl) {
        case SC_GroupBoxLabel:
            // With no caption there is no label area, so the frame is drawn unbroken.
            if (box->text.isEmpty()) return {};
            return QRect(area.left() + kCaptionLeft, area.top(), box->fontMetrics.horizontalAdvance(box->text),
                         textHeight);
        case SC_GroupBoxFrame:
            return area.adjusted(0, FrameLine(textHeight), 0, 0);
        case SC_GroupBoxContents:
            // The contents start below the whole caption height and 2 pixels in from the other
            // sides.
            return area.adjusted(2, textHeight, -2, -2);
        default:
            return {};
    }
}

int TGroupBoxStyle::BaseFrameLine(const QStyleOption& option) const {
    const int textHeight = option.fontMetrics.height();
    auto known = m_baseFrameLines.constFind(textHeight);
    if (known != m_baseFrameLines.constEnd()) return *known;
    // Styles differ in where their frame starts inside the rectangle they are
    // given (Fusion leaves room for a caption above it); draw one and look.
    const QSize probeSize(8 * textHeight, 8 * textHeight);
    QImage probe(probeSize, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        QStyleOptionFrame frame;
        // Only the QStyleOption part is copied, so the probe draws with the box's font, palette
        // and state.
        frame.QStyleOption::operator=(option);
        frame.rect = QRect(QPoint(0, 0), probeSize);
        baseStyle()->drawPrimitive(PE_FrameGroupBox, &frame, &painter, nullptr);
    }
    int line = 0;
    for (int y = 0; y < probe.height() && line == 0; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                line = y;
                break;
            }
        }
    }
    // The cache is mutable because this runs from const drawing calls.
    m_baseFrameLines.insert(textHeight, line);
    return line;
}

void TGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect caption = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    if (box->subControls & SC_GroupBoxFrame) {
        painter->save();
        // The caption's background breaks the line.
        QRegion around(box->rect);
        if (!caption.isEmpty()) around -= caption;
        painter->setClipRegion(around, Qt::IntersectClip);
        const int line = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget).top();
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(*box);
        frame.features = box->features;
        frame.lineWidth = box->lineWidth;
        frame.midLineWidth = box->midLineWidth;
        frame.rect = box->rect;
        frame.rect.setTop(line - BaseFrameLine(*box));
        // Drawn as the probe was, so that the line lands where it was measured.
        baseStyle()->drawPrimitive(PE_FrameGroupBox, &frame, painter, nullptr);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) && !caption.isEmpty()) {
        painter->save();
        int alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        // Mnemonic underlines show only when the style asks for them; otherwise the marker is
        // still kept out of the drawn text.
        if (!proxy()->styleHint(SH_UnderlineShortcut, box, widget)) alignment |= Qt::TextHideMnemonic;
        if (box->textColor.isValid()) painter->setPen(box->textColor);
        proxy()->drawItemText(painter, caption, alignment, box->palette, box->state & State_Enabled, box->text,
                              QPalette::WindowText);
        painter->restore();
    }
}
