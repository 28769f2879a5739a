#include "replace/run/line_chunks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "test_support/string_input.h"

namespace textswap {
namespace {

using test_support::StringInput;

// The chunks of `input`, or nothing when it failed.
std::optional<std::vector<std::string>> Chunks(StringInput& input,
                                               std::size_t chunk_size) {
  std::string buffer;
  LineChunks reader(input, buffer, chunk_size);
  std::vector<std::string> chunks;
  std::string_view chunk;
  while (reader.Next(chunk)) chunks.emplace_back(chunk);
  if (reader.Failed()) return std::nullopt;
  return chunks;
}

// Chunks put together give the file back; each but the last ends at a line
// end and never between CR and LF, whatever sizes the reads come in and
// however long the lines are against the buffer.
TEST(LineChunks, RunsEndAtWholeLinesAndGiveTheFileBack) {
  std::mt19937 random(11);
  const std::string alphabet = "ab\r\n\r\n";
  for (int round = 0; round < 300; ++round) {
    std::string content(random() % 200, ' ');
    for (char& c : content) c = alphabet[random() % alphabet.size()];
    if (round % 50 == 0) content += std::string(5000, 'x') + "\r\n";
    const std::size_t chunk_size = 1 + random() % 16;
    StringInput input(content, [&](std::size_t) { return 1 + random() % 9; });
    SCOPED_TRACE(round);
    const auto chunks = Chunks(input, chunk_size);
    ASSERT_TRUE(chunks);
    std::string joined;
    for (std::size_t i = 0; i < chunks->size(); ++i) {
      const std::string& chunk = (*chunks)[i];
      ASSERT_FALSE(chunk.empty());
      joined += chunk;
      if (i + 1 == chunks->size()) continue;
      const char last = chunk.back();
      EXPECT_TRUE(last == '\n' || last == '\r');
      // A chunk ending in CR is never followed by the LF of its CR LF.
      if (last == '\r') {
        EXPECT_NE((*chunks)[i + 1][0], '\n');
      }
    }
    EXPECT_EQ(joined, content);
  }
}

TEST(LineChunks, FileThatIsNoTextFails) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t claimed;  // the size the file says it has
    std::size_t fail_at;    // reads fail from here on
  };
  const std::string text = "line one\r\nline two\r\n";
  const std::size_t never = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"NUL in a later chunk", text + text + std::string("a\0b\n", 4),
       text.size() * 2 + 4, never},
      {"fewer bytes than its size", text, text.size() + 1, never},
      {"more bytes than its size", text, text.size() - 1, never},
      {"read error", text + text, text.size() * 2, text.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringInput input(c.content, [](std::size_t) { return 7; });
    input.ClaimSize(c.claimed);
    input.FailAt(c.fail_at);
    EXPECT_FALSE(Chunks(input, 8));
  }
  StringInput empty("");
  const auto chunks = Chunks(empty, 8);
  ASSERT_TRUE(chunks);
  EXPECT_TRUE(chunks->empty());
}

}  // namespace
}  // namespace textswap
