#pragma once
// Tam's pawn shop: one object per run, over the door that serves the caller.
// Every feature returns to the menu; every way out of the shop ends in
// LeaveShop, whose ExitDoor unwinds with DoorExit.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "door/Door.h"
#include "shop/RandomSource.h"
#include "shop/ShopState.h"

class Shop {
 public:
  // Without a random source the run seeds its own from the clock at start.
  explicit Shop(Door& door, std::unique_ptr<RandomSource> random = nullptr);

  // Entry and register.
  [[noreturn]] void Run();
  void SeedRandom();
  bool FindRegisterDirectory();
  void FindVisitRecord();
  void WriteVisitRecord();
  bool VisitedToday();
  [[noreturn]] void TurnAway();
  [[noreturn]] void TurnAwayInUse();
  [[noreturn]] void LeaveShop();
  void ShowCredits(int16_t linesBeforeTitle, std::string_view title, int16_t linesBeforePause);

  // Shop front and menu.
  [[noreturn]] void ShowIntro();
  [[noreturn]] void MainMenu();
  void DrawMenu();
  void LookUpCurrentItems();
  void Pause(int16_t count);
  void BlankLines(int16_t count);

  // Features of the menu.
  void ShowInventory();
  void BuyItem();
  void SellToShop();
  void VisitBank();
  void ShowStatistics();
  void TellTip();
  void FightShopkeeper();
  [[noreturn]] void LootShopkeeper();

  ShopState State;

 private:
  enum class StockListForm { Inventory, Numbered };
  struct BankMove;

  PlayerRecord& Player() { return door_.State.Player; }
  void Print(std::string_view text) { door_.PrintCoded(text, LineEnd::NewLine); }
  void PrintOpen(std::string_view text) { door_.PrintCoded(text, LineEnd::None); }
  std::string Key() { return door_.GetKey(); }
  void PromptAndWait(std::string_view prompt);
  void ClearWithLines(int16_t count);

  void PrintStockLines(StockListForm form);
  // False, after telling the caller, when the item of that kind held now
  // lies outside the catalogue.
  bool CanReplaceHeldItem(bool weapon);
  void TakeStockItem(int slotIndex);
  void MoveGold(const BankMove& move);
  bool OfferSale(bool weapon);
  void ShowTipAdvert();

  // Fight.
  [[noreturn]] void RunFight();
  void ShowFightMenu();
  void Exchange(bool surprised);
  void RunAway();
  void TamStrikes(int16_t damage);
  [[noreturn]] void Victory();
  [[noreturn]] void Defeat();
  double DamageFactor();
  double RewardFactor();

  Door& door_;
  std::unique_ptr<RandomSource> random_;
  int16_t tamHitPoints_ = 0;
};

// A key compared as a one-character text, lower and upper case alike.
bool KeyIs(std::string_view key, char letter);
// The stock slot (0 to 3) that the keys 1 to 4 name; -1 for any other key.
int SlotOfKey(std::string_view key);
