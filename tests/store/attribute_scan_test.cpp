// The attribute count that stops a parse before libxml2 compares attributes one with
// another: the element and line it names, wherever the bytes are cut between reads.

#include "store/xml/detail/attribute_scan.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

namespace vestran::detail {
namespace {

TEST(AttributeScan, NamesTheCrowdedElementAndItsLineWhereverTheBytesAreCut) {
  const std::string xml = "<?xml version='1.0'?>\n<datosGHC>\n<sesionLectiva\n a='1' b='2'/>";
  for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
    const std::string bytes = test::encodeAs(xml, encoding);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(encoding) + ", cut at byte " + std::to_string(cut));
      AttributeScan scan(bytes, 1);
      scan.read(bytes.substr(0, cut));
      scan.read(bytes.substr(cut));
      ASSERT_TRUE(scan.exceeded());
      EXPECT_EQ(scan.element(), "sesionLectiva");
      EXPECT_EQ(scan.line(), 3);
    }
  }
}

}  // namespace
}  // namespace vestran::detail
