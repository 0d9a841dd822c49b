// The message codec of the Oracle client: the byte encodings of the TTC layer
// that rides inside TNS data packets. The write buffer builds one request;
// the read buffer walks one response, pulling further packet payloads from a
// byte source as it needs them so that values never straddle a packet edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// Raises EDatabaseError "Oracle protocol error: " + what. Every layer of the
// client reports malformed or unexpected wire data this way.
[[noreturn]] void ThrowOracleProtocolError(const std::string& what);

// Text from the server (error messages, listener answers) made safe to show
// on a terminal or write to a log: control characters other than line feed
// and tab, and the C1 controls of UTF-8, appear as escapes ("\x1b", "\u009b").
std::string OracleServerText(std::string_view text);

// Growable byte storage without zero-filling. Offsets into it stay valid
// when it grows (the bytes move as a block).
class TOracleBytes {
 public:
  TOracleBytes() = default;
  TOracleBytes(const TOracleBytes&) = delete;
  TOracleBytes& operator=(const TOracleBytes&) = delete;
  TOracleBytes(TOracleBytes&&) noexcept = default;
  TOracleBytes& operator=(TOracleBytes&&) noexcept = default;

  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  void Clear() { size_ = 0; }
  void Reserve(size_t n);
  // Room for n more bytes at the end; returns where they go and grows Size().
  uint8_t* Extend(size_t n) {
    if (size_ + n > capacity_) Reserve(size_ + n);
    uint8_t* p = data_.get() + size_;
    size_ += n;
    return p;
  }
  void Append(const void* p, size_t n) {
    if (n) std::memcpy(Extend(n), p, n);
  }
  void Shrink(size_t n) { size_ = n < size_ ? n : size_; }
  void Swap(TOracleBytes& other) noexcept {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Wire constants shared by the codec and the message layer.
inline constexpr uint8_t kOracleLongLength = 0xFE;  // chunked byte string follows
inline constexpr uint8_t kOracleNullLength = 0xFF;  // explicit NULL
inline constexpr size_t kOracleMaxShortLength = 252;
inline constexpr size_t kOracleChunkSize = 32767;

// One request being built. Integers of the "universal" form are a length
// byte followed by big-endian bytes; fixed-width ones are big-endian unless
// named otherwise.
class TOracleWriteBuffer {
 public:
  void Clear() { bytes_.Clear(); }
  const uint8_t* Data() const { return bytes_.Data(); }
  size_t Size() const { return bytes_.Size(); }

  void U8(uint8_t v) { *bytes_.Extend(1) = v; }
  void U16BE(uint16_t v);
  void U16LE(uint16_t v);
  void U32BE(uint32_t v);
  void U64BE(uint64_t v);
  void UB2(uint16_t v) { UB8(v); }
  void UB4(uint32_t v) { UB8(v); }
  void UB8(uint64_t v);
  void SB4(int32_t v);
  void Raw(const void* p, size_t n) { bytes_.Append(p, n); }
  void Raw(std::string_view s) { bytes_.Append(s.data(), s.size()); }
  // Byte string with its length: short form up to 252 bytes, else chunked.
  // An empty string is written as length 0, which the server reads as NULL.
  void BytesWithLength(std::string_view s);
  // A UB4 length, then (when not empty) the bytes with their length.
  void BytesWithTwoLengths(std::string_view s);
  // Authentication key/value pair: key, value, flags.
  void KeyValue(std::string_view key, std::string_view value, uint32_t flags = 0);

 private:
  TOracleBytes bytes_;
};

// Supplies response bytes: appends the payload of the next packet (at least
// one byte) to `out`, or throws.
class TOracleByteSource {
 public:
  virtual ~TOracleByteSource() = default;
  virtual void Pull(TOracleBytes& out) = 0;
};

// A value's place in a buffer: offset and length; length -1 is NULL.
struct TOracleSpan {
  uint32_t Offset = 0;
  int32_t Length = -1;
  bool IsNull() const { return Length < 0; }
};

// One response being read. The bytes of the whole response accumulate in one
// contiguous block (payloads appended in order), so a value is always in one
// piece and a span stays valid until the buffer is reset or its storage is
// handed over with TakeStorage.
class TOracleReadBuffer {
 public:
  explicit TOracleReadBuffer(TOracleByteSource* source = nullptr) : source_(source) {}

  void SetSource(TOracleByteSource* source) { source_ = source; }
  // Forget everything read so far (a new response starts).
  void Reset() {
    bytes_.Clear();
    pos_ = 0;
  }
  // Feeds bytes directly (tests, and responses replayed from storage).
  void Load(const void* p, size_t n) {
    Reset();
    bytes_.Append(p, n);
  }
  // Hands the response bytes read so far to `other` and takes other's block
  // (its capacity) in exchange; positions restart at zero.
  void TakeStorage(TOracleBytes& other) {
    bytes_.Swap(other);
    bytes_.Clear();
    pos_ = 0;
  }

  size_t Pos() const { return pos_; }
  const uint8_t* Base() const { return bytes_.Data(); }
  const uint8_t* At(uint32_t offset) const { return bytes_.Data() + offset; }
  std::string_view View(const TOracleSpan& s) const {
    return s.Length <= 0 ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(At(s.Offset)), s.Length);
  }
  // Bytes available without pulling more.
  size_t Available() const { return bytes_.Size() - pos_; }

  // Makes n bytes available at Pos() (pulling payloads as needed).
  void Need(size_t n) {
    if (bytes_.Size() - pos_ < n) Fill(n);
  }
  const uint8_t* Raw(size_t n) {
    Need(n);
    const uint8_t* p = bytes_.Data() + pos_;
    pos_ += n;
    return p;
  }
  void Skip(size_t n) { Raw(n); }

  uint8_t U8() { return *Raw(1); }
  int8_t S8() { return static_cast<int8_t>(*Raw(1)); }
  uint16_t U16BE();
  uint16_t U16LE();
  uint32_t U32BE();
  uint16_t UB2() { return static_cast<uint16_t>(ReadUnsigned(2)); }
  uint32_t UB4() { return static_cast<uint32_t>(ReadUnsigned(4)); }
  uint64_t UB8() { return ReadUnsigned(8); }
  int16_t SB2() { return static_cast<int16_t>(ReadSigned(2)); }
  int32_t SB4() { return static_cast<int32_t>(ReadSigned(4)); }
  int64_t SB8() { return ReadSigned(8); }
  void SkipUB1() { Skip(1); }
  void SkipUB2() { ReadSigned(2); }
  void SkipUB4() { ReadSigned(4); }
  void SkipUB8() { ReadSigned(8); }

  // Byte string with its length (short or chunked form); a chunked value is
  // joined in place, so the span is contiguous. Length 0 and 0xFF are NULL.
  TOracleSpan Bytes() {
    Need(1);
    const uint8_t len = bytes_.Data()[pos_];
    if (len != 0 && len < kOracleLongLength) {
      Need(1 + size_t(len));
      TOracleSpan s{static_cast<uint32_t>(pos_ + 1), len};
      pos_ += 1 + size_t(len);
      return s;
    }
    return BytesSlow();
  }
  std::string_view BytesView() { return View(Bytes()); }
  void SkipBytes() { Bytes(); }
  // A UB4 length, then (when not zero) a byte string with its length.
  TOracleSpan BytesWithLength();
  std::string StringWithLength() { return std::string(View(BytesWithLength())); }
  // Bytes up to (not including) a zero byte; the zero is consumed.
  std::string NullTerminated();

 private:
  void Fill(size_t n);
  TOracleSpan BytesSlow();
  uint64_t ReadUnsigned(unsigned maxLength);
  int64_t ReadSigned(unsigned maxLength);

  TOracleByteSource* source_;
  TOracleBytes bytes_;
  size_t pos_ = 0;
};

}  // namespace corvane
