// What a failed file operation tells the user: the system's reason in Spanish, whatever
// the reason.

#include "store/os/file_error.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace vestran {
namespace {

TEST(FileError, EverySystemReasonIsWordedInSpanish) {
  for (int code = 1; code < 134; ++code) {
    const std::string reason = os::describe({code, std::generic_category()});
    const std::string english = std::generic_category().message(code);
    SCOPED_TRACE(std::to_string(code) + ": " + english);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find(english), std::string::npos) << reason;
  }
  EXPECT_EQ(os::describe(std::make_error_code(std::errc::directory_not_empty)),
            "la carpeta no está vacía");
  EXPECT_EQ(os::describe({9999, std::system_category()}),
            "el sistema no pudo hacerlo (error número 9999)");
}

}  // namespace
}  // namespace vestran
