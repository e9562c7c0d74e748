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

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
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
      out.push_back(kReplacement);  // C0, C1, F5-FF, or a stray continuation byte
      ++i;
      continue;
    }
    if (i + 1 >= n || !IsContinuation(p[i + 1])) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (p[i + 1] < lo || p[i + 1] > hi) {
      out.push_back(kReplacement);  // lead and its out-of-range second byte: one sequence
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    int taken = 0;
    while (taken < extra && j < n && IsContinuation(p[j])) {
      cp = cp << 6 | (p[j] & 0x3F);
      ++j, ++taken;
    }
    if (taken < extra) {
      out.push_back(kReplacement);  // truncated sequence: one U+FFFD for what was there
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  const std::size_t n = wide.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = wide[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // a lone surrogate
    }
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

std::u16string DecodeGbk(std::string_view bytes) {
  const GbkTables& t = Tables();
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out.push_back(b);
    } else if (b == 0x80) {
      out.push_back(u'\u20AC');
    } else if (b == 0xFF) {
      out.push_back(u'\uF8F5');
    } else if (i + 1 >= n) {
      out.push_back(u'?');  // a lead byte at the end
    } else {
      const unsigned char trail = p[++i];  // taken with the lead byte, mapped or not
      char16_t unit = (trail >= 0x40 && trail <= 0xFE) ? t.toWide[b - 0x81][trail - 0x40] : 0;
      out.push_back(unit ? unit : u'?');
    }
  }
  return out;
}

std::string EncodeGbk(std::u16string_view wide) {
  const GbkTables& t = Tables();
  std::string out;
  out.reserve(wide.size() * 2);
  for (char16_t unit : wide) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit == u'\u20AC') {
      out.push_back('\x80');
    } else if (unit == u'\uF8F5') {
      out.push_back('\xFF');
    } else if (std::uint16_t two = t.fromWide[unit]; two != 0) {
      out.push_back(static_cast<char>(two >> 8));
      out.push_back(static_cast<char>(two & 0xFF));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace

std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  return codePage == kCodePageGbk ? DecodeGbk(bytes) : DecodeUtf8(bytes);
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view wide) {
  return codePage == kCodePageGbk ? EncodeGbk(wide) : EncodeUtf8(wide);
}

}  // namespace zt::platform
