// An input file made of a string, delivered in reads of scripted sizes,
// for the code that reads files in pieces.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace test_support {

class StringInput : public platform::InputFile {
 public:
  // `next_read(asked)` tells how many bytes the next read delivers at
  // most. `size` is what the file claims to hold; by default the string's
  // length. A read from `fail_at` on fails.
  explicit StringInput(
      std::string bytes, std::function<std::size_t(std::size_t)> next_read =
                             [](std::size_t asked) { return asked; })
      : bytes_(std::move(bytes)),
        size_(bytes_.size()),
        next_read_(std::move(next_read)) {}

  void ClaimSize(std::uint64_t size) { size_ = size; }
  void FailAt(std::size_t pos) { fail_at_ = pos; }

  std::uint64_t Size() const override { return size_; }
  std::int64_t Read(char* data, std::size_t size) override {
    if (pos_ >= fail_at_) return -1;
    std::size_t n = std::min(size, bytes_.size() - pos_);
    n = std::min(n, std::max<std::size_t>(1, next_read_(size)));
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }
  std::optional<platform::FileId> Id() override { return std::nullopt; }
  std::optional<platform::FileStamp> Stamp() override { return std::nullopt; }

 private:
  std::string bytes_;
  std::uint64_t size_;
  std::function<std::size_t(std::size_t)> next_read_;
  std::size_t pos_ = 0;
  std::size_t fail_at_ = static_cast<std::size_t>(-1);
};

}  // namespace test_support
