// The message bridge: registration and dispatch of incoming messages, and the JSON text of
// outgoing ones.
#include "game/platform/ndk_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bridge/bridge_fakes.h"

using bridge_test::installRecorder;
using bridge_test::readSent;

namespace {

// Registers a selector that appends "<label>:<raw text>" to calls.
void addRecording(std::vector<std::string>& calls, const std::string& group,
                  const std::string& name, const std::string& label) {
  // The selector keeps a reference to calls, so the vector must live until the last message is
  // dispatched. The label is copied because the parameter may refer to a temporary that ends with
  // this call.
  NDKHelper::AddSelector(group, name,
                         [&calls, label](std::string msg) { calls.push_back(label + ":" + msg); });
}

std::vector<std::string> listed() {
  std::vector<std::string> out;
  for (const auto& node : NDKHelper::selectorList())
    out.push_back(node.groupName + "/" + node.name);
  return out;
}

}  // namespace

TEST(NdkHelper, FirstRegisteredSelectorWinsAndOthersAreNotCalled) {
  std::vector<std::string> calls;
  addRecording(calls, "Ads_Group", "VideoCallBack", "first");
  addRecording(calls, "Ads_Group", "VideoCallBack", "second");
  addRecording(calls, "Other_Group", "VideoCallBack", "other");
  ASSERT_EQ(NDKHelper::selectorList().size(), 3u);  // no duplicate check

  const std::string msg = R"({"to_group":"Ads_Group","calling_method_name":"VideoCallBack"})";
  // Dispatch ends at the first match in registration order, and the handler receives the whole
  // message text, not just its params.
  CPPNativeCallHandler(msg);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:" + msg}));
}

TEST(NdkHelper, RoutesOnlyExactGroupAndNameMatches) {
  std::vector<std::string> calls;
  addRecording(calls, "Ads_Group", "VideoCallBack", "video");
  addRecording(calls, "Ads_Group", "hasReward", "reward");

  const std::vector<std::string> ignored = {
      R"({"to_group":"Ads_Group","calling_method_name":"NoSuchSelector"})",
      R"({"to_group":"ads_group","calling_method_name":"VideoCallBack"})",
      R"({"to_group":"Ads_Group","calling_method_name":"videocallback"})",
      R"({"to_group":"Ads_Group","calling_method_name":"VideoCallBack\u0000x"})",
      R"({"to_group":"Ads_Group"})",
      R"({"calling_method_name":"VideoCallBack"})",
      R"({"to_group":1,"calling_method_name":"VideoCallBack"})",
      R"({"to_group":"Ads_Group","calling_method_name":["VideoCallBack"]})",
      R"({"to_group":null,"calling_method_name":null})",
      R"(["Ads_Group","VideoCallBack"])",
  };
  for (const auto& msg : ignored) CPPNativeCallHandler(msg);
  // calls.front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(calls.empty()) << calls.front();

  // Valid routing without "calling_method_params" is still dispatched: the handler decides.
  const std::string bare = R"({"to_group":"Ads_Group","calling_method_name":"hasReward"})";
  CPPNativeCallHandler(bare);
  EXPECT_EQ(calls, (std::vector<std::string>{"reward:" + bare}));
}

TEST(NdkHelper, UnparseableTextReportsTheLineAndDispatchesNothing) {
  std::vector<std::string> calls;
  addRecording(calls, "Ads_Group", "VideoCallBack", "video");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\n\"to_group\": \"Ads_Group\",\n\"calling_method_name\": }", "error: on line 3: "},
      {"", "error: on line 1: "},
      {"not json", "error: on line 1: "},
      {R"({"to_group":"Ads_Group","calling_method_name":"VideoCallBack"} trailing)",
       "error: on line 1: "},
  };
  for (const auto& [text, prefix] : cases) {
    testing::internal::CaptureStderr();
    CPPNativeCallHandler(text);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind() limited to position 0 can match only at the start, so this is a starts-with check.
    // The wording after the prefix is left open.
    EXPECT_EQ(err.rfind(prefix, 0), 0u) << "for " << text << " got " << err;
    EXPECT_EQ(err.back(), '\n');
  }
  EXPECT_TRUE(calls.empty());
}

TEST(NdkHelper, RemoveSelectorsInGroupKeepsTheOthersInOrder) {
  std::vector<std::string> calls;
  addRecording(calls, "A", "one", "");
  addRecording(calls, "Ads_Group", "VideoCallBack", "");
  addRecording(calls, "B", "two", "");
  addRecording(calls, "Ads_Group", "BuyCallBack", "");
  addRecording(calls, "A", "three", "");
  addRecording(calls, "Ads_Group", "hasReward", "");

  NDKHelper::RemoveSelectorsInGroup("Nobody");
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"A/one", "Ads_Group/VideoCallBack", "B/two",
                                      "Ads_Group/BuyCallBack", "A/three", "Ads_Group/hasReward"}));
  NDKHelper::RemoveSelectorsInGroup("Ads_Group");
  EXPECT_EQ(listed(), (std::vector<std::string>{"A/one", "B/two", "A/three"}));
}

TEST(NdkHelper, AHandlerMayChangeTheListWhileItRuns) {
  // A result can close the dialog whose owner then unregisters its selectors.
  int calls = 0;
  NDKHelper::AddSelector("Ads_Group", "VideoCallBack", [&calls](std::string msg) {
    ++calls;
    NDKHelper::RemoveSelectorsInGroup("Ads_Group");
    // The running selector has just left the list, and fifty additions can move the list's
    // storage. The handler and its message must therefore be held apart from the list during the
    // call; reading msg afterwards puts that to the test.
    for (int i = 0; i < 50; ++i) NDKHelper::AddSelector("Filler", "x", [](std::string) {});
    EXPECT_NE(msg.find("VideoCallBack"), std::string::npos);
  });
  CPPNativeCallHandler(R"({"to_group":"Ads_Group","calling_method_name":"VideoCallBack"})");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(NDKHelper::selectorList().size(), 50u);
}

TEST(NdkHelper, OutgoingMessageIsCompactJson) {
  auto java = installRecorder();
  engine::ValueMap params{{"to_group", "Ads_Group"}, {"type", "Video"}};
  SendMessageWithParams("sendAdActions", params);
  ASSERT_EQ(java->sent.size(), 1u);
  EXPECT_EQ(
      java->sent[0],
      R"({"calling_method_name":"sendAdActions","calling_method_params":{"to_group":"Ads_Group","type":"Video"}})");
}

TEST(NdkHelper, ParamsThatAreNotDictionariesArraysOrStringsAreLeftOut) {
  auto java = installRecorder();
  // Values that are left out leave no placeholder, in lists too: "a", 1, ["b"], {} becomes "a",
  // ["b"], {}, so later elements move up. The keys come out sorted (list, nested, text), which the
  // comparison of the whole text depends on.
  engine::ValueMap params{
      {"text", "yes"},
      {"number", 5},
      {"flag", true},
      {"real", 2.5},
      {"nothing", engine::Value()},
      {"list", engine::ValueVector{"a", 1, engine::ValueVector{"b"}, engine::ValueMap{}}},
      {"nested", engine::ValueMap{{"inner", "x"}, {"skip", 3}}},
  };
  SendMessageWithParams("m", params);
  ASSERT_EQ(java->sent.size(), 1u);
  EXPECT_EQ(
      java->sent[0],
      R"({"calling_method_name":"m","calling_method_params":{"list":["a",["b"],{}],"nested":{"inner":"x"},"text":"yes"}})");
}

TEST(NdkHelper, WhatIsNotSentOrHasNoParams) {
  auto java = installRecorder();
  SendMessageWithParams("", engine::ValueMap{{"a", "b"}});  // empty method name: nothing
  SendMessageWithParams("noParams", nullptr);
  const engine::Value number(5);
  SendMessageWithParams("numberParams", &number);  // converts to no value
  // An empty dictionary is still a value and is sent as {}, while null and the plain number leave
  // the params member out altogether.
  const engine::Value empty{engine::ValueMap{}};
  SendMessageWithParams("emptyParams", &empty);
  ASSERT_EQ(java->sent.size(), 3u);
  EXPECT_EQ(java->sent[0], R"({"calling_method_name":"noParams"})");
  EXPECT_EQ(java->sent[1], R"({"calling_method_name":"numberParams"})");
  EXPECT_EQ(java->sent[2], R"({"calling_method_name":"emptyParams","calling_method_params":{}})");

  // A Java side whose method cannot be resolved, or none at all: silently not sent.
  java->resolvable = false;
  SendMessageWithParams("lost", nullptr);
  NDKHelper::setJavaSide(nullptr);
  SendMessageWithParams("lost", nullptr);
  // The test's own pointer keeps the recorder alive after it was replaced, so its list can still
  // be read: the two lost messages added nothing.
  EXPECT_EQ(java->sent.size(), 3u);
}

TEST(NdkHelper, NonAsciiTextReachesJavaAsUnicodeEscapes) {
  auto java = installRecorder();
  // "中文" and a tomato (outside the basic plane: a surrogate pair), plus a quote and a
  // control character that JSON itself must escape.
  SendMessageWithParams(
      "userActions",
      engine::ValueMap{{"info", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8D\x85 \"q\"\n"}});
  ASSERT_EQ(java->sent.size(), 1u);
  const std::string& text = java->sent[0];
  // In a raw string the escapes are plain characters. The tomato is U+1F345; less 0x10000 that is
  // 0xF345, whose upper bits 0x3C added to D800 give D83C and whose lower ten bits 0x345 added to
  // DC00 give DF45.
  EXPECT_NE(text.find(R"("info":"\u4E2D\u6587 \uD83C\uDF45 \"q\"\n")"), std::string::npos) << text;
  for (unsigned char c : text) EXPECT_LT(c, 0x80u);
  EXPECT_EQ(readSent(text).params["info"], "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8D\x85 \"q\"\n");
}

TEST(NdkHelper, InvalidUtf8InAParameterLeavesThatMemberOut) {
  auto java = installRecorder();
  // The byte FF never occurs in UTF-8, so "bad" has no valid text. It is dropped alone, and the
  // rest of the message still goes out.
  SendMessageWithParams("m", engine::ValueMap{{"bad", "\xFF\xFE"}, {"good", "ok"}});
  ASSERT_EQ(java->sent.size(), 1u);
  EXPECT_EQ(java->sent[0], R"({"calling_method_name":"m","calling_method_params":{"good":"ok"}})");
}

TEST(NdkHelper, Utf16FromJavaBecomesStandardUtf8) {
  // The length is passed with the text, so a zero character is converted and does not end it; it
  // becomes one zero byte, not the two bytes of Java's modified UTF-8. The "a" has a literal of
  // its own because the hex escape before it would take it as another digit.
  const struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"Ads_Group", "Ads_Group"},
      {u"\u00e9\u4e2d", "\xC3\xA9\xE4\xB8\xAD"},
      {u"\U0001F345", "\xF0\x9F\x8D\x85"},                    // pair -> one 4-byte sequence
      {std::u16string(1, char16_t(0xD83C)), "\xEF\xBF\xBD"},  // lone high half -> U+FFFD
      {std::u16string{char16_t(0xDF45), u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {std::u16string(1, char16_t(0)), std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.in.data(), c.in.size()), c.out);
  }
}
