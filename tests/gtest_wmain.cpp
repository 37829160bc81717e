// Entry point of every test program of the win32 tree: the product is built with -municode,
// so the tests are too.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
