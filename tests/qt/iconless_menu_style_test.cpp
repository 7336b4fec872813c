/*
 * Checks that IconlessMenuStyle makes a menu whose items carry icons measure and paint exactly
 * like one without them; the first case shows that the default style does widen such a menu, so
 * the second case's equality means something.
 */
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QtTest>

#include "qt/iconless_menu_style.h"

namespace konnexa {

class IconlessMenuStyleTest : public QObject {
    Q_OBJECT

private:
    // A solid red 16×16 square, so any drawn icon would leave visible pixels in a grab.
    static QIcon RedSquare() {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    static void AddItems(QMenu& menu, bool withImages) {
        QAction* names = menu.addAction(QStringLiteral("Namen auflösen"));
        names->setCheckable(true);
        names->setChecked(true);
        menu.addSeparator();
        QAction* refresh = menu.addAction(QStringLiteral("Aktualisieren"));
        if (withImages) {
            names->setIcon(RedSquare());
            refresh->setIcon(RedSquare());
        }
    }

private slots:
    void imagesTakeRoomInAnOrdinaryMenu() {
        QMenu withImages;
        QMenu plain;
        AddItems(withImages, true);
        AddItems(plain, false);
        QVERIFY(withImages.sizeHint().width() > plain.sizeHint().width());
    }

    void itemsAreLaidOutAndDrawnAsWithoutImages() {
        // Declared before the menus so it is destroyed after them; a menu never owns its style.
        IconlessMenuStyle style;
        QMenu withImages;
        QMenu plain;
        withImages.setStyle(&style);
        plain.setStyle(&style);
        AddItems(withImages, true);
        AddItems(plain, false);

        QCOMPARE(withImages.sizeHint(), plain.sizeHint());
        // Both menus get equal sizes, so the image comparison looks only at what is drawn.
        withImages.resize(withImages.sizeHint());
        plain.resize(plain.sizeHint());
        QCOMPARE(withImages.grab().toImage(), plain.grab().toImage());
    }
};

}  // namespace konnexa

QTEST_MAIN(konnexa::IconlessMenuStyleTest)
#include "iconless_menu_style_test.moc"
