/*
 * Checks the arithmetic and text helpers behind the message dialog, with no window involved. The
 * layout tests chain together: an average character size gives layout units through MulDiv's
 * rounding, and those units, a measured text block, a button count and a button width give the
 * dialog's rectangles. The remaining tests fix which buttons act as default and cancel, the order
 * in which buttons appear, and the strings built for captions, the plain-text copy of a dialog and
 * displayed text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/message_kinds.h"
#include "shell/message_layout.h"
#include "shell/message_text.h"

namespace konnexa {
namespace {

using B = MessageButton;

TEST(MulDiv, RoundsHalfAwayFromZero) {
    const struct {
        int number, numerator, denominator, expected;
    } cases[] = {
        {6, 7, 4, 11},    // 10.5
        {6, 15, 8, 11},   // 11.25
        {50, 7, 4, 88},   // 87.5
        {14, 13, 8, 23},  // 22.75
        {8, 16, 8, 16},   {1, 1, 2, 1},   {1, 1, 3, 0},        {2, 1, 3, 1},
        {-1, 1, 2, -1},   {-3, 1, 2, -2}, {3, 5, -2, -8},  // -7.5
        {-3, -5, -2, -8}, {7, 3, 0, -1},  {INT_MAX, 2, 1, -1}, {INT_MAX, 2, 2, INT_MAX},
    };
    // A zero denominator and a result outside int range both give -1. INT_MAX * 2 / 2 still gives
    // INT_MAX, so the product is not cut to int before dividing.
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(MessageLayout, UnitsFollowTheAverageCharacter) {
    EXPECT_EQ(AverageCharSizeOf(363, 15).x, 6);  // the remainder of 363 / 52 is dropped
    EXPECT_EQ(AverageCharSizeOf(363, 15).y, 15);

    const struct {
        int x, y;
        MessageLayoutUnits expected;
    } cases[] = {
        {6, 13, {9, 10, 12, 13, 75, 23, 6}},
        {7, 15, {11, 11, 14, 15, 88, 26, 7}},
        {8, 16, {12, 12, 16, 16, 100, 28, 8}},
        {5, 13, {8, 10, 10, 13, 63, 23, 5}},
    };
    // Each expected row fits MulDiv's rounding. For X 7 the minimum button width is 7 * 50 / 4 =
    // 87.5, which rounds to 88. For Y 13 the button height is 13 * 14 / 8 = 22.75, which rounds to
    // 23. Horizontal spacing is twice X, and button spacing equals X.
    for (const auto& c : cases) {
        const MessageLayoutUnits units = LayoutUnits({c.x, c.y});
        SCOPED_TRACE("X " + std::to_string(c.x) + ", Y " + std::to_string(c.y));
        EXPECT_EQ(units.horizontalMargin, c.expected.horizontalMargin);
        EXPECT_EQ(units.verticalMargin, c.expected.verticalMargin);
        EXPECT_EQ(units.horizontalSpacing, c.expected.horizontalSpacing);
        EXPECT_EQ(units.verticalSpacing, c.expected.verticalSpacing);
        EXPECT_EQ(units.minButtonWidth, c.expected.minButtonWidth);
        EXPECT_EQ(units.buttonHeight, c.expected.buttonHeight);
        EXPECT_EQ(units.buttonSpacing, c.expected.buttonSpacing);
    }
}

TEST(MessageLayout, ButtonsShareTheWidthOfTheWidestCaptionPlusEight) {
    // The width is the larger of the minimum and the widest caption plus 8: 30 + 8 and 80 + 8 stay
    // at 88, 85 + 8 gives 93, and no captions leave the minimum.
    EXPECT_EQ(ButtonWidth(88, std::vector<int>{20, 30}), 88);
    EXPECT_EQ(ButtonWidth(88, std::vector<int>{80}), 88);
    EXPECT_EQ(ButtonWidth(88, std::vector<int>{20, 85, 81}), 93);
    EXPECT_EQ(ButtonWidth(88, std::vector<int>{}), 88);
}

TEST(MessageLayout, TextAreaIsAQuarterOfTheScreenInSixteenths) {
    // Results are whole sixteenths of the screen times four: 1366 / 16 truncates to 85, and 85 * 4
    // = 340; 1023 gives 63 * 4 = 252.
    EXPECT_EQ(TextAreaWidth(1920), 480);
    EXPECT_EQ(TextAreaWidth(1366), 340);
    EXPECT_EQ(TextAreaWidth(1023), 252);
    EXPECT_EQ(TextAreaWidth(800), 200);
}

TEST(MessageLayout, ShortMessagesAreMeasuredOnTheCaption) {
    // True when the message has fewer characters than the caption; equal lengths give false.
    EXPECT_TRUE(MeasureCaptionInstead("Fertig", "Konnexa : Information"));
    EXPECT_FALSE(MeasureCaptionInstead("Soll die Verbindung wirklich getrennt werden?",
                                       "Konnexa : Bitte bestätigen Sie"));
    EXPECT_FALSE(MeasureCaptionInstead("abcdefg", "abcdefg"));
    // Characters count, not bytes: six letters of two bytes each are fewer than ten.
    EXPECT_TRUE(MeasureCaptionInstead("äöüäöü", "abcdefghij"));
}

TEST(MessageLayout, PlacesIconTextBandAndButtons) {
    const MessageLayoutUnits units = LayoutUnits({7, 15});

    // A text wider than the button group: the block sets the width.
    MessageGeometry g = LayoutMessage(units, 300, 45, 2, 88);
    EXPECT_EQ(g.clientWidth, 368);   // 300 + 14 + 32 + 2 * 11
    EXPECT_EQ(g.clientHeight, 108);  // 45 + 26 + 15 + 2 * 11
    EXPECT_EQ(g.icon, (LayoutRect{11, 11, 32, 32}));
    // The text starts after the margin, the icon and the horizontal spacing: 11 + 32 + 14 = 57.
    EXPECT_EQ(g.text, (LayoutRect{57, 11, 300, 45}));
    EXPECT_EQ(g.band, (LayoutRect{0, 62, 368, 46}));
    ASSERT_EQ(g.buttons.size(), 2U);
    EXPECT_EQ(g.buttons[0], (LayoutRect{171, 71, 88, 26}));
    EXPECT_EQ(g.buttons[1], (LayoutRect{266, 71, 88, 26}));  // ends 14 before the edge

    // A short text: the group sets the width, the icon the height.
    g = LayoutMessage(units, 50, 15, 3, 93);
    EXPECT_EQ(g.clientWidth, 315);  // 3 * 93 + 2 * 7 + 2 * 11
    EXPECT_EQ(g.clientHeight, 95);
    EXPECT_EQ(g.text, (LayoutRect{57, 11, 50, 15}));
    ASSERT_EQ(g.buttons.size(), 3U);
    // With the group setting the width, the first button starts at 315 - 14 - 3 * 93 - 2 * 7 = 8.
    EXPECT_EQ(g.buttons[0], (LayoutRect{8, 58, 93, 26}));
    EXPECT_EQ(g.buttons[2].left + g.buttons[2].width, 315 - 14);

    // No buttons: the band stays, for the waiting notice.
    g = LayoutMessage(units, 200, 30, 0, 88);
    // 268 is 200 + 14 + 32 + 2 * 11, the same sum as with buttons.
    EXPECT_EQ(g.clientWidth, 268);
    EXPECT_TRUE(g.buttons.empty());
    EXPECT_EQ(g.band.height, 46);
}

TEST(MessageButtons, DefaultAndCancelButtons) {
    const struct {
        MessageButtons buttons;
        MessageButton defaultButton;
        MessageButton cancelButton;
    } cases[] = {
        {{B::Yes, B::No}, B::Yes, B::No},
        {{B::OK}, B::OK, B::OK},
        {{B::OK, B::Cancel}, B::OK, B::Cancel},
        {{B::Yes, B::No, B::Cancel}, B::Yes, B::Cancel},
        {{B::Cancel}, B::Retry, B::Cancel},
        {{B::Abort, B::Retry, B::Ignore}, B::Retry, B::OK},
        {{B::Yes}, B::Yes, B::OK},
        {{B::No}, B::No, B::No},
        {{B::All, B::NoToAll, B::YesToAll, B::Help}, B::Retry, B::OK},
        {{}, B::Retry, B::OK},
    };
    // Cancel wins over No as the cancel button. When no preferred button is in the set, the
    // default falls back to Retry and the cancel button to OK, even where that button is missing
    // from the set, as the rows for Cancel alone, Yes alone and the empty set show.
    for (const auto& c : cases) {
        SCOPED_TRACE("buttons " + std::to_string(c.buttons.Bits()));
        EXPECT_EQ(DefaultButton(c.buttons), c.defaultButton);
        EXPECT_EQ(CancelButton(c.buttons), c.cancelButton);
    }
}

TEST(MessageButtons, KeepTheOrderOfTheTable) {
    const MessageButtons set{B::Help, B::No, B::Yes, B::Cancel};
    // InOrder follows the button table, not the order of the initializer list.
    EXPECT_EQ(set.Bits(), 0x040B);
    EXPECT_EQ(set.InOrder(), (std::vector<MessageButton>{B::Yes, B::No, B::Cancel, B::Help}));
    // Bits above the last button stand for nothing.
    EXPECT_TRUE(MessageButtons::FromBits(0xF800).Empty());
    EXPECT_TRUE(MessageButtons::FromBits(0xF800).InOrder().empty());
    EXPECT_FALSE(MessageButtons{B::Help}.Empty());
}

TEST(MessageText, CaptionsOfTheKinds) {
    const struct {
        MessageKind kind;
        const char* caption;
    } cases[] = {
        {MessageKind::Warning, "Konnexa : Warnung !"},
        {MessageKind::Error, "Konnexa : Fehler !"},
        {MessageKind::Information, "Konnexa : Information"},
        {MessageKind::Confirmation, "Konnexa : Bitte bestätigen Sie"},
        {MessageKind::Notice, "Konnexa : Wichtiger Hinweis!"},
    };
    for (const auto& c : cases) {
        // Each caption is the program name, " : " and the kind's fixed wording.
        EXPECT_EQ(DialogCaption("Konnexa", c.kind), c.caption);
    }
}

TEST(MessageText, DialogTextOfTheConnectionQuestion) {
    const std::vector<std::string> captions = {"&Ja", "&Nein"};
    // The copy frames the caption, the message and the button row with rules of 27 underscores and
    // ends every line with CRLF. Each button caption appears without its ampersand and is followed
    // by three spaces.
    EXPECT_EQ(DialogText("Konnexa : Bitte bestätigen Sie",
                         "Soll die Verbindung wirklich getrennt werden?", captions),
              "___________________________\r\n"
              "Konnexa : Bitte bestätigen Sie\r\n"
              "___________________________\r\n"
              "Soll die Verbindung wirklich getrennt werden?\r\n"
              "___________________________\r\n"
              "Ja   Nein   \r\n"
              "___________________________\r\n");
    // With no buttons, an empty button line is left between the last two rules.
    EXPECT_EQ(DialogText("T", "M", {}), std::string(27, '_') + "\r\nT\r\n" + std::string(27, '_') +
                                            "\r\nM\r\n" + std::string(27, '_') + "\r\n\r\n" +
                                            std::string(27, '_') + "\r\n");
}

TEST(MessageText, LineBreaksAndAccelerators) {
    EXPECT_EQ(DisplayText("Winsock konnte nicht initialisiert werden.\r\rDas Programm muss "
                          "beendet werden"),
              "Winsock konnte nicht initialisiert werden.\n\nDas Programm muss beendet werden");
    // CRLF, a lone LF and a lone CR each become one LF, so two CRs in a row give an empty line.
    EXPECT_EQ(DisplayText("a\r\nb\nc\r"), "a\nb\nc\n");
    EXPECT_EQ(RemoveAmpersands("A&bbruch"), "Abbruch");
    // Every ampersand is dropped, doubled ones included, so "&&" does not yield a literal
    // ampersand.
    EXPECT_EQ(RemoveAmpersands("&&x&"), "x");
}

}  // namespace
}  // namespace konnexa
