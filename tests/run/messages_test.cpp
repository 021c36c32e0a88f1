/*
 * Checks that capture_sink formats printf-style arguments, keeps printed text and warnings apart
 * in call order, and does not cut a 2000-character argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "pindor_messages.h"

TEST(MessageSink, FormatsOnTwoChannelsShortAndLongTexts) {
  capture_sink sink;
  sink.print("Year: %6d\n", 1925);
  sink.warn("warning: %s\n", "two");
  sink.print("sum %.10f\n", 1.0);
  const std::string long_text(2000, 'a');
  sink.print("%s|%d\n", long_text.c_str(), 7);
  EXPECT_EQ(sink.messages, "Year:   1925\nsum 1.0000000000\n" + long_text + "|7\n");
  EXPECT_EQ(sink.warnings, "warning: two\n");
}
