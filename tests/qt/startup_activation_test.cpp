#include <gtest/gtest.h>

#include "qt/startup_activation.h"

namespace konnexa {
namespace {

TEST(StartupActivation, TheLaunchTimeIsTakenFromTheId) {
    const struct {
        const char* id;
        std::optional<quint32> time;
    } cases[] = {
        {"konnexa-launcher-1234-host-0_TIME4711", 4711u},
        {"host;1700000000;123;4567_TIME4294967295", 4294967295u},
        {"_TIME0", 0u},
        {"no-time-at-all", std::nullopt},
        {"broken_TIME12x", std::nullopt},
        {"too-late_TIME4294967296", std::nullopt},
        {"empty_TIME", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(StartupTime(c.id), c.time);
    }
}

// The message is cut into pieces of 20 bytes, its end included; quotes and backslashes in the
// id are escaped, so that the id cannot end the value early.
TEST(StartupActivation, TheRemoveMessageTravelsInPieces) {
    const std::vector<QByteArray> pieces = StartupRemovePieces("id_TIME5");
    QByteArray whole;
    for (const QByteArray& piece : pieces) {
        EXPECT_EQ(piece.size(), 20);
        whole += piece;
    }
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(whole, QByteArray("remove: ID=\"id_TIME5\"") + QByteArray(19, '\0'));

    // 19 characters and the end fill one piece exactly.
    const std::vector<QByteArray> one = StartupRemovePieces("abcdef");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], QByteArray("remove: ID=\"abcdef\"") + '\0');

    QByteArray escaped;
    for (const QByteArray& piece : StartupRemovePieces("a\"b\\c")) {
        escaped += piece;
    }
    EXPECT_TRUE(escaped.startsWith("remove: ID=\"a\\\"b\\\\c\"")) << escaped.constData();
}

}  // namespace
}  // namespace konnexa
