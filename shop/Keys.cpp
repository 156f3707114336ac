// How the shop's screens compare the keys they get.
#include "door/Text.h"
#include "shop/Shop.h"

bool KeyIs(std::string_view key, char letter) {
  return key.size() == 1 && UpperCaseLetter(key[0]) == UpperCaseLetter(letter);
}

int SlotOfKey(std::string_view key) {
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') return key[0] - '1';
  return -1;
}
