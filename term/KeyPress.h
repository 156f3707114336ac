#pragma once
// A key as the wait for one gives it: a character (32 to 122), Enter,
// Backspace, or function key n (an extended key, F1 = 1). Any other key is
// none of these and reaches nobody.
#include <optional>
#include <string_view>

class KeyPress {
 public:
  enum class Kind { Character, Enter, Backspace, Function };

  static constexpr KeyPress Character(char c) { return {Kind::Character, c}; }
  static constexpr KeyPress Enter() { return {Kind::Enter, 0}; }
  static constexpr KeyPress Backspace() { return {Kind::Backspace, 0}; }
  static constexpr KeyPress Function(int number) { return {Kind::Function, number}; }

  constexpr Kind What() const { return kind_; }
  constexpr bool Is(Kind kind) const { return kind_ == kind; }
  // The character; 0 for the other kinds.
  constexpr char Char() const { return kind_ == Kind::Character ? static_cast<char>(value_) : '\0'; }
  // The function key's n; 0 for the other kinds.
  constexpr int Number() const { return kind_ == Kind::Function ? value_ : 0; }
  constexpr bool operator==(const KeyPress&) const = default;

 private:
  constexpr KeyPress(Kind kind, int value) : kind_(kind), value_(value) {}
  Kind kind_;
  int value_;
};

// What the keyboard or the line gave, as a key: one byte, or an extended
// key (byte 0, then its scan code; F1 to F10 are 59 to 68).
std::optional<KeyPress> KeyOfInput(std::string_view raw);
