/*
 * Clears each menu item's icon before the base style sees it, both when drawing and when
 * measuring. As a result the item is neither painted with an image nor given room for one. Other
 * elements and options pass through unchanged.
 */
#include "qt/iconless_menu_style.h"

#include <QStyleOptionMenuItem>

namespace konnexa {

namespace {

// Zeroing maxIconWidth as well as the icon drops the width kept for an icon column.
QStyleOptionMenuItem WithoutIcon(const QStyleOptionMenuItem& item) {
    QStyleOptionMenuItem plain(item);
    plain.icon = QIcon();
    plain.maxIconWidth = 0;
    return plain;
}

}  // namespace

void IconlessMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        item != nullptr && element == CE_MenuItem) {
        const QStyleOptionMenuItem plain = WithoutIcon(*item);
        QProxyStyle::drawControl(element, &plain, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Measuring uses the same stripped option as drawing, so size and painting agree.
QSize IconlessMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& size, const QWidget* widget) const {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        item != nullptr && type == CT_MenuItem) {
        const QStyleOptionMenuItem plain = WithoutIcon(*item);
        return QProxyStyle::sizeFromContents(type, &plain, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

}  // namespace konnexa
