/*
 * Pins the byte offsets of chosen fields in the three board records, so a member moved or resized
 * before them fails here.
 */
#include <gtest/gtest.h>
#include <cstddef>
#include "world.h"

TEST(WorldRecords, FieldOffsetsMatchTheBoardFile) {
    EXPECT_EQ(offsetof(Sector, floortile), 24u);
    EXPECT_EQ(offsetof(Sector, murk), 32u);
    EXPECT_EQ(offsetof(Wall, tile), 16u);
    EXPECT_EQ(offsetof(Wall, panx), 24u);
    EXPECT_EQ(offsetof(Sprite, sector), 24u);
    EXPECT_EQ(offsetof(Sprite, tagkind), 38u);
}
