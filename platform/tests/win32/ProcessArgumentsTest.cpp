// The arguments this process was started with, read back from the kernel.
#include "platform/win32/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_process_arguments_test {

TEST(OwnProcessArguments, AreTheArgumentsTheTestProgramWasStartedWith) {
    // GoogleTest keeps the arguments main was given, before it took its flags out.
    const std::vector<std::string> given = testing::internal::GetArgvs();
    ASSERT_GE(given.size(), 1u);
    EXPECT_EQ(platform::OwnProcessArguments(), given);
}

}  // namespace platform_process_arguments_test
