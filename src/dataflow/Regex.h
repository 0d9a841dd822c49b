// Perl-compatible regular expressions for the row loop. A pattern is compiled
// once per process (and JIT-compiled where the library supports it) and shared
// read-only; each user keeps its own match buffer and reuses it for every
// value, so matching allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace corvane {

class TRegexMatch;

// One compiled pattern. Immutable after construction, so one instance may be
// matched from several threads, each with its own TRegexMatch.
class TRegex {
 public:
  // Compiles pattern (UTF-8, case-sensitive). A pattern that does not compile
  // raises EConfigError with the library's message and the offset.
  explicit TRegex(std::string_view pattern);
  ~TRegex();
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;
  TRegex(TRegex&& other) noexcept;
  TRegex& operator=(TRegex&& other) noexcept;

  // The compiled form of pattern from the process-wide cache; compiles it on
  // first use. Safe to call from any thread.
  static std::shared_ptr<const TRegex> Cached(std::string_view pattern);

  const std::string& Pattern() const { return pattern_; }
  // Number of capturing groups in the pattern.
  int GroupCount() const { return group_count_; }

  // Matches subject; the groups of a match stay readable through `match`
  // while subject lives. False when there is no match.
  bool Match(std::string_view subject, TRegexMatch& match) const;
  // Match without keeping the groups (uses a buffer of the calling thread).
  bool Matches(std::string_view subject) const;

 private:
  std::string pattern_;
  pcre2_real_code_8* code_ = nullptr;
  int group_count_ = 0;
  bool jit_ = false;
};

// Reusable match buffer: the offsets of the last successful match.
class TRegexMatch {
 public:
  explicit TRegexMatch(int groups = 16);
  ~TRegexMatch();
  TRegexMatch(const TRegexMatch&) = delete;
  TRegexMatch& operator=(const TRegexMatch&) = delete;
  TRegexMatch(TRegexMatch&& other) noexcept;
  TRegexMatch& operator=(TRegexMatch&& other) noexcept;

  // Group k of the last match (0 is the whole match); empty when the group
  // did not take part or k is out of range.
  std::string_view Group(int k) const {
    if (!HasGroup(k)) return {};
    return subject_.substr(ovector_[2 * k], ovector_[2 * k + 1] - ovector_[2 * k]);
  }
  bool HasGroup(int k) const { return k >= 0 && k < count_ && ovector_[2 * k] != kUnset; }
  int Count() const { return count_; }

 private:
  friend class TRegex;
  void Reserve(int groups);
  static constexpr size_t kUnset = ~static_cast<size_t>(0);  // PCRE2_UNSET

  pcre2_real_match_data_8* data_ = nullptr;
  const size_t* ovector_ = nullptr;  // inside data_, stable while it lives
  int capacity_ = 0;
  int count_ = 0;
  std::string_view subject_;
};

}  // namespace corvane
