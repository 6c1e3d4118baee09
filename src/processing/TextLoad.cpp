#include "TextLoad.h"

namespace karvolin {

std::string LineListText(std::string_view Bytes) {
  const std::size_t Nul = Bytes.find('\0');
  if (Nul != std::string_view::npos) Bytes = Bytes.substr(0, Nul);
  std::string Text;
  Text.reserve(Bytes.size() + Bytes.size() / 32 + 2);
  std::size_t I = 0;
  while (I < Bytes.size()) {
    const std::size_t Break = Bytes.find_first_of("\r\n", I);
    if (Break == std::string_view::npos) {
      Text.append(Bytes.substr(I));
      Text += "\r\n";
      break;
    }
    Text.append(Bytes.substr(I, Break - I));
    Text += "\r\n";
    I = Break + 1;
    if (Bytes[Break] == '\r' && I < Bytes.size() && Bytes[I] == '\n') ++I;
  }
  return Text;
}

}  // namespace karvolin
