// For death tests: what the dying program wrote, matched as texts that must appear
// in the order given, within a line or across lines. GoogleTest on Windows matches
// its own simple regular expressions, in which '.' never crosses a line, and hands
// over the output with the carriage returns of Windows' line ends; these pieces read
// the same on both systems.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

class WritesInOrderMatcher : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit WritesInOrderMatcher(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

  bool MatchAndExplain(const std::string& output, ::testing::MatchResultListener* listener) const override {
    std::string text;
    for (char c : output) {
      if (c != '\r') text += c;
    }
    size_t at = 0;
    for (const std::string& piece : pieces_) {
      size_t found = text.find(piece, at);
      if (found == std::string::npos) {
        *listener << "\"" << piece << "\" is missing after what came before it";
        return false;
      }
      at = found + piece.size();
    }
    return true;
  }

  void DescribeTo(std::ostream* out) const override {
    *out << "contains in this order:";
    for (const std::string& piece : pieces_) *out << " \"" << piece << "\"";
  }

 private:
  std::vector<std::string> pieces_;
};

inline ::testing::Matcher<const std::string&> WritesInOrder(std::vector<std::string> pieces) {
  return ::testing::MakeMatcher(new WritesInOrderMatcher(std::move(pieces)));
}
