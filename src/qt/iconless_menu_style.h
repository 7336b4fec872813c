#pragma once

#include <QProxyStyle>

namespace konnexa {

// Draws menu items without their commands' images: for a menu that shows none although its
// commands carry images for the toolbar and the main menu.
class IconlessMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

}  // namespace konnexa
