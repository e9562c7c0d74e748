// DecodeSaveText and EncodeSaveText on arbitrary bytes. Whether a save's characters are ones that
// code page 936 can write is decided here independently of the editor's own tables, by asking
// glibc's iconv for a round trip.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/check.h"
#include "save/codec.h"

namespace {

using zt::Bytes;
using zt::Text;

// `from` converted by iconv, or nothing when iconv rejects any of it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string out(in.size() * 4 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  char* outp = out.data();
  std::size_t inleft = in.size(), outleft = out.size();
  const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  out.resize(out.size() - outleft);
  return out;
}

// True when `utf8` is valid UTF-8 without a zero byte, and every character in it has a code page
// 936 form that reads back as the same character.
bool WritableInGbk(const std::string& utf8) {
  if (utf8.find('\0') != std::string::npos) return false;
  const auto gbk = Iconv("CP936", "UTF-8", utf8);
  if (!gbk) return false;
  const auto back = Iconv("UTF-8", "CP936", *gbk);
  return back && *back == utf8;
}

bool ValidUtf8(const std::string& bytes) { return Iconv("UTF-8", "UTF-8", bytes).has_value(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  const bool bom = zt::HasByteOrderMark(file);
  const Text text = zt::DecodeSaveText(file);

  // A Text never holds a zero byte, and one UTF-8 byte gives at most one two-byte character.
  ZT_CHECK(text.find('\0') == Text::npos);
  ZT_CHECK(text.size() <= 2 * file.size());

  // A save made only of characters code page 936 can write comes back byte for byte, its
  // byte-order mark included when writing is told to keep it.
  const Bytes content = bom ? file.substr(3) : file;
  if (WritableInGbk(content)) {
    ZT_CHECK(zt::EncodeSaveText(text, bom) == file);
    ZT_CHECK(zt::EncodeSaveText(text) == content);
  }
  // Plain ASCII is the same bytes in both forms, up to a zero byte.
  bool ascii = true;
  for (char c : content) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) ZT_CHECK(text == content.substr(0, content.find('\0')));

  // Whatever came in, what the editor writes is valid UTF-8, and a second load and write of it
  // changes nothing: one rewrite settles a save.
  const Bytes written = zt::EncodeSaveText(text);
  ZT_CHECK(written.size() <= 3 * text.size());
  ZT_CHECK(ValidUtf8(written));
  ZT_CHECK(zt::EncodeSaveText(zt::DecodeSaveText(written)) == written);
  ZT_CHECK(zt::EncodeSaveText(text, true) == std::string(zt::kUtf8ByteOrderMark) + written);

  // The other way: code page 936 text that iconv reads as valid comes back from a write and a
  // load unchanged.
  const Text asGbk = zt::BytesToText(file);
  if (!asGbk.empty()) {
    const auto utf8 = Iconv("UTF-8", "CP936", asGbk);
    if (utf8 && Iconv("CP936", "UTF-8", *utf8) == asGbk && !zt::HasByteOrderMark(*utf8)) {
      ZT_CHECK(zt::DecodeSaveText(zt::EncodeSaveText(asGbk)) == asGbk);
    }
  }
  return 0;
}
