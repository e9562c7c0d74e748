// A save as the benchmarks generate it: key=value lines in CR LF, mostly ASCII, a Chinese company
// name every sixteenth line, and the money and points fields at line `fieldsAtLine`.
#pragma once

#include <cstddef>
#include <string>

#include "text/text.h"

namespace zt {

inline Bytes GeneratedSave(std::size_t size, std::size_t fieldsAtLine) {
  Bytes out;
  out.reserve(size + 256);
  for (std::size_t line = 0; out.size() < size; ++line) {
    if (line == fieldsAtLine) {
      out += "cashAmount=1500\r\ncash_increase_during_quarter=0\r\nability_point=7\r\nEX=15\r\n";
    } else if (line % 16 == 0) {
      out += "company_name_" + std::to_string(line) + "=星河贸易有限公司\r\n";
    } else {
      out += "stat_" + std::to_string(line) + "=" + std::to_string(line * 7919 % 100000) + "\r\n";
    }
  }
  return out;
}

}  // namespace zt
