// The main of the test programs that need wxBase but no display.

#include <gtest/gtest.h>

#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer library;
    if (!library.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
