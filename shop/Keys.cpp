// How the shop's screens compare the keys they get.
#include "door/Text.h"
#include "shop/Shop.h"

bool KeyIs(const KeyPress& key, char letter) {
  return key.Is(KeyPress::Kind::Character) && UpperCaseLetter(key.Char()) == UpperCaseLetter(letter);
}

int SlotOfKey(const KeyPress& key) {
  if (key.Char() >= '1' && key.Char() <= '4') return key.Char() - '1';
  return -1;
}
