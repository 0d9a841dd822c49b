// Compiled-pattern cache and match buffers over PCRE2 (8-bit code units).

#define PCRE2_CODE_UNIT_WIDTH 8
#include "dataflow/Regex.h"

#include <pcre2.h>

static_assert(PCRE2_UNSET == ~static_cast<PCRE2_SIZE>(0));
static_assert(sizeof(PCRE2_SIZE) == sizeof(size_t));

#include <mutex>
#include <unordered_map>

#include "app/Errors.h"

namespace corvane {

TRegex::TRegex(std::string_view pattern) : pattern_(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // UTF so that "." and classes step over whole characters of local month
  // names; invalid UTF-8 in a value simply fails to match instead of raising.
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (code_ == nullptr) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error, buffer, sizeof buffer);
    throw EConfigError("Invalid regular expression \"" + pattern_ + "\" at offset " +
                       std::to_string(offset) + ": " + reinterpret_cast<const char*>(buffer));
  }
  // Without JIT support the interpreter is used; both give the same results.
  jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
  uint32_t count = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
  group_count_ = static_cast<int>(count);
}

TRegex::~TRegex() {
  if (code_ != nullptr) pcre2_code_free(code_);
}

TRegex::TRegex(TRegex&& other) noexcept
    : pattern_(std::move(other.pattern_)), code_(other.code_), group_count_(other.group_count_), jit_(other.jit_) {
  other.code_ = nullptr;
}

TRegex& TRegex::operator=(TRegex&& other) noexcept {
  if (this != &other) {
    if (code_ != nullptr) pcre2_code_free(code_);
    pattern_ = std::move(other.pattern_);
    code_ = other.code_;
    group_count_ = other.group_count_;
    jit_ = other.jit_;
    other.code_ = nullptr;
  }
  return *this;
}

std::shared_ptr<const TRegex> TRegex::Cached(std::string_view pattern) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const TRegex>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(std::string(pattern));
  if (it != cache.end()) return it->second;
  auto compiled = std::make_shared<const TRegex>(pattern);
  cache.emplace(std::string(pattern), compiled);
  return compiled;
}

bool TRegex::Match(std::string_view subject, TRegexMatch& match) const {
  if (match.capacity_ < group_count_ + 1) match.Reserve(group_count_ + 1);
  static const char kEmpty[] = "";
  const char* text = subject.data() != nullptr ? subject.data() : kEmpty;
  // The JIT entry skips the option checks, which never change for a compiled pattern.
  int rc = jit_ ? pcre2_jit_match(code_, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), 0, 0,
                                  match.data_, nullptr)
                : pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), 0, 0,
                              match.data_, nullptr);
  if (rc < 0) {
    match.count_ = 0;
    match.subject_ = {};
    return false;
  }
  match.count_ = rc == 0 ? match.capacity_ : rc;
  match.subject_ = subject;
  return true;
}

bool TRegex::Matches(std::string_view subject) const {
  thread_local TRegexMatch buffer;
  return Match(subject, buffer);
}

TRegexMatch::TRegexMatch(int groups) { Reserve(groups); }

TRegexMatch::~TRegexMatch() {
  if (data_ != nullptr) pcre2_match_data_free(data_);
}

TRegexMatch::TRegexMatch(TRegexMatch&& other) noexcept
    : data_(other.data_), ovector_(other.ovector_), capacity_(other.capacity_), count_(other.count_),
      subject_(other.subject_) {
  other.data_ = nullptr;
  other.ovector_ = nullptr;
  other.capacity_ = 0;
  other.count_ = 0;
}

TRegexMatch& TRegexMatch::operator=(TRegexMatch&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) pcre2_match_data_free(data_);
    data_ = other.data_;
    ovector_ = other.ovector_;
    capacity_ = other.capacity_;
    count_ = other.count_;
    subject_ = other.subject_;
    other.data_ = nullptr;
    other.ovector_ = nullptr;
    other.capacity_ = 0;
    other.count_ = 0;
  }
  return *this;
}

void TRegexMatch::Reserve(int groups) {
  if (groups < 1) groups = 1;
  pcre2_match_data* fresh = pcre2_match_data_create(static_cast<uint32_t>(groups), nullptr);
  if (fresh == nullptr) throw std::bad_alloc();
  if (data_ != nullptr) pcre2_match_data_free(data_);
  data_ = fresh;
  ovector_ = pcre2_get_ovector_pointer(data_);
  capacity_ = groups;
  count_ = 0;
}

}  // namespace corvane
