#pragma once
// Tam's pawn shop: one object per run, over the door that serves the caller.
// Every feature says whether the visit goes on (Visit, term/Visit.h):
// LeaveShop goes back to the menu and from there to Run, which takes every
// way out of the shop through LeaveShop and returns to the top of the
// program for the exit. Ended (an end the door met) skips the way out:
// everything returns at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/Door.h"
#include "term/Visit.h"
#include "shop/RandomSource.h"
#include "shop/ShopState.h"

class Shop {
 public:
  // Without a random source the run seeds its own from the clock at start.
  explicit Shop(Door& door, std::unique_ptr<RandomSource> random = nullptr);

  // Entry and register.
  // From start-up to the caller's leaving; Ended when the door met an end
  // on the way, which the exit then runs.
  Visit Run();
  void SeedRandom();
  bool FindRegisterDirectory();
  // False when the caller is in the shop on another node right now; none
  // when the visit ended on the way.
  [[nodiscard]] std::optional<bool> FindVisitRecord();
  Visit WriteVisitRecord();
  bool VisitedToday();
  Visit TurnAway();
  Visit TurnAwayInUse();
  // The visit register's date and the credits: every way out of the shop.
  Visit LeaveShop();
  Visit ShowCredits(int16_t linesBeforeTitle, std::string_view title, int16_t linesBeforePause);
  // After the exit: one line for the visit in the door folder's history,
  // when the caller's record was loaded. A history that cannot be written
  // costs the visit nothing.
  void WriteHistory(const ExitReport& exit, int64_t limitBytes);
  // The record as the caller came in, once start-up loaded it.
  void NoteEntry();

  // Shop front and menu.
  Visit ShowIntro();
  // The intro, then the menu.
  Visit Enter();
  // The menu hub; returns when the caller leaves (LeaveShop), or when the
  // door ended the visit (Ended).
  Visit MainMenu();
  Visit ServeMenuKey(const KeyPress& key);
  void DrawMenu();
  void LookUpCurrentItems();
  Visit Pause(int16_t count);
  void BlankLines(int16_t count);

  // Features of the menu: LeaveShop when the caller leaves the shop in
  // them, Ended when the door met an end.
  Visit ShowInventory();
  Visit BuyItem();
  Visit SellToShop();
  Visit VisitBank();
  Visit ShowStatistics();
  Visit TellTip();
  Visit FightShopkeeper();
  Visit LootShopkeeper();

  ShopState State;

 private:
  enum class StockListForm { Inventory, Numbered };
  struct BankMove;

  PlayerRecord& Player() { return door_.Player(); }
  void Print(std::string_view text) { door_.PrintCoded(text, LineEnd::NewLine); }
  void PrintOpen(std::string_view text) { door_.PrintCoded(text, LineEnd::None); }
  // Ended when the visit ended during the wait.
  Outcome<KeyPress> Key() { return door_.GetKey(); }
  Visit PromptAndWait(std::string_view prompt);
  // The caller leaves the shop after a wait, unless the door met an end in it.
  static Visit LeaveAfter(Visit wait);
  void ClearWithLines(int16_t count);
  void NoteInHistory(std::string event) { State.HistoryEvents.push_back(std::move(event)); }

  void PrintStockLines(StockListForm form);
  // False, after telling the caller, when the item of that kind held now
  // lies outside the catalogue.
  bool CanReplaceHeldItem(bool weapon);
  void TakeStockItem(int slotIndex);
  Visit MoveGold(const BankMove& move);
  Visit OfferSale(bool weapon);
  Visit ShowTipAdvert();
  // The sysop's own advert from the door folder's PAWNTIP.TXT; given up
  // when there is no such file or it cannot be read (then logged), Ended
  // when the visit ended while the log was waited for.
  Outcome<std::vector<std::string>> OwnTipAdvert();

  // Fight.
  // One exchange of blows as drawn, before it is shown.
  struct Blows {
    bool Surprised = false;  // only Tam strikes
    int16_t CallerDamage = 0;
    int16_t TamDamage = 0;
    bool CallerHits = false;
    bool TamFalls = false;  // the caller's blow beats Tam: he does not strike
    bool TamHits = false;
  };
  Visit RunFight();
  void ShowFightMenu();
  Blows SettleExchange(bool surprised);
  // LeaveShop once either side has fallen.
  Visit ShowExchange(const Blows& blows);
  Visit RunAway();
  void TakeBlow(int16_t damage);
  Visit AfterTamsBlow();
  Visit Victory();
  Visit Defeat();
  double DamageFactor();
  double RewardFactor();

  Door& door_;
  std::unique_ptr<RandomSource> random_;
  int16_t tamHitPoints_ = 0;
};

// A key compared with a letter, lower and upper case alike.
bool KeyIs(const KeyPress& key, char letter);
// The stock slot (0 to 3) that the keys 1 to 4 name; -1 for any other key.
int SlotOfKey(const KeyPress& key);
