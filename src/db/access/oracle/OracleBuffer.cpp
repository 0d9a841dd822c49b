// TTC byte encodings: universal integers, length-prefixed and chunked byte
// strings, and the contiguous response buffer.
#include "db/access/oracle/OracleBuffer.h"

#include <algorithm>

#include "app/Errors.h"

namespace corvane {

void ThrowOracleProtocolError(const std::string& what) {
  throw EDatabaseError("Oracle protocol error: " + what);
}

// Goes byte by byte. Only the two-byte UTF-8 form C2 80..C2 9F counts as a C1 control. Other
// multibyte sequences, lone high bytes and a final C2 with nothing after it are copied unchanged.
std::string OracleServerText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // This is only a lower bound: each escape turns one or two input bytes into four or six output
  // characters.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = uint8_t(text[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x80 && uint8_t(text[i + 1]) <= 0x9F) {
      const auto d = uint8_t(text[++i]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// Capacity starts at 4096 and doubles: 5000 bytes on an empty store gives 8192. Only the Size()
// bytes are copied. Pointers from Data() dangle after growth, but offsets still hold.
void TOracleBytes::Reserve(size_t n) {
  if (n <= capacity_) return;
  size_t cap = capacity_ ? capacity_ : 4096;
  while (cap < n) cap *= 2;
  std::unique_ptr<uint8_t[]> fresh(new uint8_t[cap]);
  if (size_) std::memcpy(fresh.get(), data_.get(), size_);
  data_ = std::move(fresh);
  capacity_ = cap;
}

// --- write --------------------------------------------------------------

void TOracleWriteBuffer::U16BE(uint16_t v) {
  // Extend may reallocate, so the pointer is taken fresh for each write and never kept.
  uint8_t* p = bytes_.Extend(2);
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

void TOracleWriteBuffer::U16LE(uint16_t v) {
  uint8_t* p = bytes_.Extend(2);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void TOracleWriteBuffer::U32BE(uint32_t v) {
  uint8_t* p = bytes_.Extend(4);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

void TOracleWriteBuffer::U64BE(uint64_t v) {
  uint8_t* p = bytes_.Extend(8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (56 - 8 * i));
}

// The value in the fewest of 1, 2, 4 or 8 big-endian bytes after a length
// byte; zero is the single byte 0.
void TOracleWriteBuffer::UB8(uint64_t v) {
  // For example, 300 becomes 02 01 2C.
  if (v == 0) {
    U8(0);
  } else if (v <= 0xFF) {
    U8(1);
    U8(uint8_t(v));
  } else if (v <= 0xFFFF) {
    U8(2);
    U16BE(uint16_t(v));
  } else if (v <= 0xFFFFFFFFull) {
    U8(4);
    U32BE(uint32_t(v));
  } else {
    U8(8);
    U64BE(v);
  }
}

// Signed: the sign travels in bit 0x80 of the length byte.
void TOracleWriteBuffer::SB4(int32_t v) {
  // The magnitude is negated as unsigned, so INT32_MIN gives 0x80000000 without overflow. For
  // example, -5 becomes 81 05.
  uint8_t sign = 0;
  uint32_t mag = static_cast<uint32_t>(v);
  if (v < 0) {
    sign = 0x80;
    mag = 0u - mag;
  }
  if (mag == 0) {
    U8(0);
  } else if (mag <= 0xFF) {
    U8(1 | sign);
    U8(uint8_t(mag));
  } else if (mag <= 0xFFFF) {
    U8(2 | sign);
    U16BE(uint16_t(mag));
  } else {
    U8(4 | sign);
    U32BE(mag);
  }
}

void TOracleWriteBuffer::BytesWithLength(std::string_view s) {
  // 300 bytes are written as FE, then UB4 300 (02 01 2C), the 300 bytes, and a closing UB4 0.
  if (s.size() <= kOracleMaxShortLength) {
    U8(uint8_t(s.size()));
    Raw(s);
    return;
  }
  U8(kOracleLongLength);
  while (!s.empty()) {
    const size_t n = std::min(s.size(), kOracleChunkSize);
    UB4(uint32_t(n));
    Raw(s.substr(0, n));
    s.remove_prefix(n);
  }
  UB4(0);
}

void TOracleWriteBuffer::BytesWithTwoLengths(std::string_view s) {
  UB4(uint32_t(s.size()));
  // An empty string writes only the single UB4 zero, with no second length.
  if (!s.empty()) BytesWithLength(s);
}

void TOracleWriteBuffer::KeyValue(std::string_view key, std::string_view value, uint32_t flags) {
  BytesWithTwoLengths(key);
  BytesWithTwoLengths(value);
  UB4(flags);
}

// --- read ---------------------------------------------------------------

void TOracleReadBuffer::Fill(size_t n) {
  // Loops because one Pull may bring fewer bytes than needed. A Pull that adds nothing throws, so
  // the loop cannot spin forever.
  while (bytes_.Size() - pos_ < n) {
    if (!source_) ThrowOracleProtocolError("the response ended unexpectedly");
    const size_t before = bytes_.Size();
    source_->Pull(bytes_);
    if (bytes_.Size() == before) ThrowOracleProtocolError("an empty packet arrived");
  }
}

uint16_t TOracleReadBuffer::U16BE() {
  const uint8_t* p = Raw(2);
  return uint16_t(p[0] << 8 | p[1]);
}

uint16_t TOracleReadBuffer::U16LE() {
  const uint8_t* p = Raw(2);
  return uint16_t(p[1] << 8 | p[0]);
}

uint32_t TOracleReadBuffer::U32BE() {
  const uint8_t* p = Raw(4);
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t TOracleReadBuffer::ReadUnsigned(unsigned maxLength) {
  const uint8_t len = U8();
  // The length byte is checked before Raw, so a bad prefix never pulls bytes. Length 0 yields 0.
  if (len & 0x80) ThrowOracleProtocolError("a negative value arrived where an unsigned integer belongs");
  if (len > maxLength)
    ThrowOracleProtocolError("an integer of " + std::to_string(len) + " bytes exceeds " +
                             std::to_string(maxLength));
  const uint8_t* p = Raw(len);
  uint64_t v = 0;
  for (unsigned i = 0; i < len; ++i) v = v << 8 | p[i];
  return v;
}

int64_t TOracleReadBuffer::ReadSigned(unsigned maxLength) {
  const uint8_t first = U8();
  const bool negative = first & 0x80;
  // Bit 0x80 is the sign and the low seven bits are the byte count.
  const uint8_t len = first & 0x7F;
  if (len > maxLength)
    ThrowOracleProtocolError("an integer of " + std::to_string(len) + " bytes exceeds " +
                             std::to_string(maxLength));
  const uint8_t* p = Raw(len);
  uint64_t v = 0;
  for (unsigned i = 0; i < len; ++i) v = v << 8 | p[i];
  // Negated as unsigned: the magnitude 2^63 a server may send must not
  // overflow; it wraps to the most negative value.
  return static_cast<int64_t>(negative ? 0 - v : v);
}

// Chunked form: 0xFE, then chunks of UB4 length and data, ended by a zero
// length. The chunk data is moved down over the length prefixes so the value
// ends up contiguous at the place the string started.
TOracleSpan TOracleReadBuffer::BytesSlow() {
  // Bytes sends only the lengths 0, 0xFE and 0xFF here.
  const uint8_t len = U8();
  if (len == 0 || len == kOracleNullLength) return TOracleSpan{};
  const size_t start = pos_;
  size_t write = start;
  for (;;) {
    const uint32_t chunk = UB4();
    if (chunk == 0) break;
    Need(chunk);
    // Need may reallocate, so the base pointer is taken again on every chunk. The write position
    // never passes pos_, so memmove is enough.
    uint8_t* base = bytes_.Data();
    if (write != pos_) std::memmove(base + write, base + pos_, chunk);
    write += chunk;
    pos_ += chunk;
    // This keeps the length within the int32_t of TOracleSpan. For example, FE 01 03 "abc" 01 02
    // "de" 00 gives a span at start with length 5.
    if (write - start > 0x7FFFFFFFu) ThrowOracleProtocolError("a value longer than 2 GB arrived");
  }
  return TOracleSpan{static_cast<uint32_t>(start), static_cast<int32_t>(write - start)};
}

TOracleSpan TOracleReadBuffer::BytesWithLength() {
  // The UB4 is only tested for zero; the actual length comes from Bytes.
  if (UB4() == 0) return TOracleSpan{};
  return Bytes();
}

// Each byte goes through U8, so the text may span several packets. There is no limit on its
// length.
std::string TOracleReadBuffer::NullTerminated() {
  std::string out;
  for (;;) {
    const uint8_t c = U8();
    if (c == 0) break;
    out.push_back(char(c));
  }
  return out;
}

}  // namespace corvane
