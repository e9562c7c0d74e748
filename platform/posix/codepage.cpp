// Code page conversion for the POSIX build, with the results Windows gives for flags 0.
//
// UTF-8 is decoded here the way MultiByteToWideChar does it: an invalid sequence becomes U+FFFD,
// where a lead byte followed by a continuation byte outside its range counts as one invalid
// sequence (C0 AF gives two U+FFFD, ED A0 80 two, F4 90 80 80 three). Code page 936 uses tables
// built once from glibc's iconv ("CP936"), plus the two single bytes Windows maps on its own
// (0x80 = U+20AC, 0xFF = U+F8F5). glibc lacks the 2,149 private-use mappings and the best-fit
// table of Windows: those characters become "?" here.
#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace zt::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct GbkTables {
  // [lead - 0x81][trail - 0x40] -> UTF-16, 0 when unmapped.
  std::array<std::array<char16_t, 0xFF - 0x40>, 0xFF - 0x81> toWide{};
  // UTF-16 -> two bytes (lead << 8 | trail), 0 when unmapped. Single bytes are handled apart.
  std::unique_ptr<std::uint16_t[]> fromWide = std::make_unique<std::uint16_t[]>(0x10000);
};

const GbkTables& Tables() {
  static const GbkTables tables = [] {
    GbkTables t;
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return t;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char out[8];
        char* inp = in;
        char* outp = out;
        std::size_t inleft = 2, outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1)) continue;
        if (inleft != 0 || sizeof out - outleft != 2) continue;  // one BMP character only
        auto unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                          (static_cast<unsigned char>(out[1]) << 8));
        t.toWide[lead - 0x81][trail - 0x40] = unit;
        if (t.fromWide[unit] == 0) t.fromWide[unit] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    iconv_close(cd);
    return t;
  }();
  return tables;
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Where converted text goes: a run of ASCII bytes, or one UTF-16 unit at a time. Decoding writes
// into a sink, so the same decoder fills a UTF-16 buffer (what the Windows API gives) or goes
// straight on to the other code page without the UTF-16 buffer in between, with equal results.
// Each conversion runs twice, as the Windows calls are used: once to count, once to fill a
// buffer of exactly that size, so a large save costs no more memory than its converted bytes.
template <typename Unit>
class Buffer {
 public:
  // Without a target, only counts.
  explicit Buffer(std::basic_string<Unit>* target) : target_(target) {}
  void Ascii(const unsigned char* p, std::size_t n) {
    if (target_) {
      Unit* out = target_->data() + o_;
      for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<Unit>(p[k]);
    }
    o_ += n;
  }
  void Put(Unit u) {
    if (target_) (*target_)[o_] = u;
    ++o_;
  }
  std::size_t size() const { return o_; }

 private:
  std::basic_string<Unit>* target_;
  std::size_t o_ = 0;
};

// UTF-16 units into code page 936 bytes.
class GbkSink {
 public:
  using String = std::string;
  explicit GbkSink(String* target) : out_(target), t_(Tables()) {}
  void Ascii(const unsigned char* p, std::size_t n) { out_.Ascii(p, n); }
  void Unit(char16_t unit) {
    if (unit < 0x80) {
      out_.Put(static_cast<char>(unit));
    } else if (unit == u'\u20AC') {
      out_.Put('\x80');
    } else if (unit == u'\uF8F5') {
      out_.Put('\xFF');
    } else if (std::uint16_t two = t_.fromWide[unit]; two != 0) {
      out_.Put(static_cast<char>(two >> 8));
      out_.Put(static_cast<char>(two & 0xFF));
    } else {
      out_.Put('?');
    }
  }
  void Finish() {}
  std::size_t size() const { return out_.size(); }

 private:
  Buffer<char> out_;
  const GbkTables& t_;
};

// UTF-16 units into UTF-8 bytes; a surrogate pair becomes one four-byte sequence.
class Utf8Sink {
 public:
  using String = std::string;
  explicit Utf8Sink(String* target) : out_(target) {}
  void Ascii(const unsigned char* p, std::size_t n) { Finish(), out_.Ascii(p, n); }
  void Unit(char16_t unit) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Code(0x10000 + ((static_cast<std::uint32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u));
        high_ = 0;
        return;
      }
      Finish();
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      Code(unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
    }
  }
  // Ends a pending high surrogate that no low one followed.
  void Finish() {
    if (high_ != 0) Code(kReplacement);
    high_ = 0;
  }
  std::size_t size() const { return out_.size(); }

 private:
  void Code(std::uint32_t cp) {
    if (cp < 0x80) {
      out_.Put(static_cast<char>(cp));
      return;
    }
    if (cp < 0x800) {
      out_.Put(static_cast<char>(0xC0 | cp >> 6));
    } else if (cp < 0x10000) {
      out_.Put(static_cast<char>(0xE0 | cp >> 12));
      out_.Put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    } else {
      out_.Put(static_cast<char>(0xF0 | cp >> 18));
      out_.Put(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out_.Put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    }
    out_.Put(static_cast<char>(0x80 | (cp & 0x3F)));
  }

  Buffer<char> out_;
  char16_t high_ = 0;
};

// UTF-16 units kept as they are.
class WideSink {
 public:
  using String = std::u16string;
  explicit WideSink(String* target) : out_(target) {}
  void Ascii(const unsigned char* p, std::size_t n) { out_.Ascii(p, n); }
  void Unit(char16_t unit) { out_.Put(unit); }
  void Finish() {}
  std::size_t size() const { return out_.size(); }

 private:
  Buffer<char16_t> out_;
};

// Runs `convert` into a counting sink, then into one that fills a string of exactly that size.
template <typename Sink, typename Convert>
typename Sink::String Converted(Convert convert) {
  Sink counter(nullptr);
  convert(counter);
  counter.Finish();
  typename Sink::String out(counter.size(), typename Sink::String::value_type{});
  Sink writer(&out);
  convert(writer);
  writer.Finish();
  return out;
}

// The length of the ASCII run at p[i..n), eight bytes at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t i, std::size_t n) {
  std::size_t j = i;
  while (j + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + j, 8);
    if (word & 0x8080808080808080ull) break;
    j += 8;
  }
  while (j < n && p[j] < 0x80) ++j;
  return j - i;
}

// Hands the ASCII run at p[i..n) to the sink in one piece; returns where the run ends.
template <typename Sink>
std::size_t PassAscii(const unsigned char* p, std::size_t i, std::size_t n, Sink& out) {
  const std::size_t run = AsciiRun(p, i, n);
  if (run > 0) out.Ascii(p + i, run);
  return i + run;
}

template <typename Sink>
void DecodeUtf8(std::string_view bytes, Sink& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (const std::size_t past = PassAscii(p, i, n, out); past != i) {
      i = past;
      continue;
    }
    const unsigned char b = p[i];
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    std::uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.Unit(kReplacement);  // C0, C1, F5-FF, or a stray continuation byte
      ++i;
      continue;
    }
    if (i + 1 >= n || !IsContinuation(p[i + 1])) {
      out.Unit(kReplacement);
      ++i;
      continue;
    }
    if (p[i + 1] < lo || p[i + 1] > hi) {
      out.Unit(kReplacement);  // lead and its out-of-range second byte: one sequence
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    int taken = 0;
    while (taken < extra && j < n && IsContinuation(p[j])) {
      cp = cp << 6 | (p[j] & 0x3F);
      ++j, ++taken;
    }
    i = j;
    if (taken < extra) {
      out.Unit(kReplacement);  // truncated sequence: one U+FFFD for what was there
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out.Unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.Unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.Unit(static_cast<char16_t>(cp));
    }
  }
}

template <typename Sink>
void DecodeGbk(std::string_view bytes, Sink& out) {
  const GbkTables& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (const std::size_t past = PassAscii(p, i, n, out); past != i) {
      i = past;
      continue;
    }
    const unsigned char b = p[i++];
    if (b == 0x80) {
      out.Unit(u'\u20AC');
    } else if (b == 0xFF) {
      out.Unit(u'\uF8F5');
    } else if (i >= n) {
      out.Unit(u'?');  // a lead byte at the end
    } else {
      const unsigned char trail = p[i++];  // taken with the lead byte, mapped or not
      char16_t unit = (trail >= 0x40 && trail <= 0xFE) ? t.toWide[b - 0x81][trail - 0x40] : 0;
      out.Unit(unit ? unit : u'?');
    }
  }
}

template <typename Sink>
void FromWide(std::u16string_view wide, Sink& out) {
  for (char16_t unit : wide) out.Unit(unit);
}

}  // namespace

std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  return Converted<WideSink>([&](WideSink& out) {
    if (codePage == kCodePageGbk) {
      DecodeGbk(bytes, out);
    } else {
      DecodeUtf8(bytes, out);
    }
  });
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view wide) {
  if (codePage == kCodePageGbk)
    return Converted<GbkSink>([&](GbkSink& out) { FromWide(wide, out); });
  return Converted<Utf8Sink>([&](Utf8Sink& out) { FromWide(wide, out); });
}

Text Utf8ToGbk(std::string_view utf8) {
  return Converted<GbkSink>([&](GbkSink& out) { DecodeUtf8(utf8, out); });
}

std::string GbkToUtf8(std::string_view gbk) {
  return Converted<Utf8Sink>([&](Utf8Sink& out) { DecodeGbk(gbk, out); });
}

}  // namespace zt::platform
