// The shop, the item purchase dialog and the one-time pack as a player drives them: each
// script under tests/fixtures/shop plays one flow and checks what it shows with its own expect
// lines; some run once for every answer the store may give.
#include <string>
#include <utility>
#include <vector>

#include "tests/drive/drive_fixture.h"

namespace {

using drive_test::CliFixture;
using drive_test::okOf;
using drive_test::Result;
using drive_test::textOf;

class ShopDrive : public CliFixture {
 protected:
  Result play(const std::string& script, std::vector<std::string> options = {}) {
    return driveFile(std::string(SPROUT_SHOP_FIXTURES) + "/" + script, std::move(options));
  }
};

// Three hammers for 390 gold from the items page; one gold short opens the gold page.
TEST_F(ShopDrive, ItemsAreBoughtWithGoldOrTheGoldPageOpens) {
  for (const char* script : {"items.drive", "items_short.drive"}) {
    const Result r = play(script);
    EXPECT_EQ(r.code, 0) << script << "\n" << r.out;
  }
}

// 5000 gold once, whether the store answers once or twice; nothing when it fails, cancels or
// never answers, and then the shop still closes.
TEST_F(ShopDrive, GoldPacksFollowTheStoresAnswer) {
  for (const char* answer : {"ok", "twice"}) {
    const Result r = play("gold_granted.drive", {"--sim-purchase", answer});
    EXPECT_EQ(r.code, 0) << answer << "\n" << r.out;
  }
  for (const char* answer : {"fail", "cancel", "never"}) {
    const Result r = play("gold_not_granted.drive", {"--sim-purchase", answer});
    EXPECT_EQ(r.code, 0) << answer << "\n" << r.out;
  }
}

// The first combination pack shows its notice at "maxlevel" 15 and sells at 16.
TEST_F(ShopDrive, CombinationPacksWaitForTheirLevel) {
  for (const char* script : {"packs_locked.drive", "packs_open.drive"}) {
    const Result r = play(script);
    EXPECT_EQ(r.code, 0) << script << "\n" << r.out;
  }
}

// In a level: the item bar's "+" and the gold panel's "+".
TEST_F(ShopDrive, TheLevelsButtonsOpenThePurchaseDialogAndTheGoldPage) {
  const Result r = play("level.drive");
  EXPECT_EQ(r.code, 0) << r.out;
}

// The pack is granted, its button goes (the script's last line looks for it and finds
// nothing), and a failed purchase changes nothing.
TEST_F(ShopDrive, TheOneTimePackIsGrantedOnceAndItsButtonGoes) {
  const Result r = play("pack.drive");
  EXPECT_EQ(r.code, 2) << r.out;
  int failed = 0;
  for (const auto& line : r.lines) {
    if (okOf(line.get())) continue;
    ++failed;
    EXPECT_EQ(textOf(drive_test::member(line.get(), "cmd")), "find superl_mapbtn.png");
  }
  EXPECT_EQ(failed, 1);
  for (const char* answer : {"fail", "cancel", "never"}) {
    const Result f = play("pack_failed.drive", {"--sim-purchase", answer});
    EXPECT_EQ(f.code, 0) << answer << "\n" << f.out;
  }
}

}  // namespace
