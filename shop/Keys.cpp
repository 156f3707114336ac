// How the shop's screens compare the keys they get.
#include <cctype>

#include "shop/Shop.h"

bool KeyIs(std::string_view key, char letter) {
  return key.size() == 1 &&
         std::toupper(static_cast<unsigned char>(key[0])) == std::toupper(static_cast<unsigned char>(letter));
}

int SlotOfKey(std::string_view key) {
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') return key[0] - '1';
  return -1;
}
