// The platform's headers compile together and its basic types have the
// widths the module relies on.
#include <afxwin.h>

#include <gtest/gtest.h>

TEST(Smoke, BasicTypeWidths) {
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(LONG), 4u);
    EXPECT_EQ(sizeof(WCHAR), 2u);
    EXPECT_EQ(sizeof(__time32_t), 4u);
    EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

TEST(Smoke, NarrowLiteralsAreBig5) {
    const char* text = "許";
    ASSERT_EQ(strlen(text), 2u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xB3);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0x5C);
}
