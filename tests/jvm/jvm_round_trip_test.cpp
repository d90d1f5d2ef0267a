// Round trips between the game and a real JVM: the requests reach the Java bridge class as
// JSON text, and the answers come back through its native CPPNativeCallHandler into the
// game's result hand-back.
//
// The host starts the JVM (once per process; CTest runs each case in a process of its own),
// with the bridge class and the fake app side (java/com/sprout/test/FakeJavaSide.java) on the
// class path. The fake app side then loads the game's JNI library (SPROUT_JNI_LIBRARY) with
// System.load, so the VM runs its JNI_OnLoad and binds the native method, as on a phone.
// -Xcheck:jni makes the VM check every JNI call the bridge makes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/io/settings_store.h"
#include "game/platform/ndk_helper.h"
#include "game/platform/sdk_util.h"
#include "game/progress/gold_prop_system.h"
#include "game/progress/settings_keys.h"

namespace {

JNIEnv* startJvm() {
  static JNIEnv* env = [] {
    static std::string classPath = std::string("-Djava.class.path=") + SPROUT_JVM_CLASSPATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals to the test
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* created = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&created), &args) != JNI_OK) return created;
    // The app's start: Java loads the game's library.
    jclass fake = created->FindClass("com/sprout/test/FakeJavaSide");
    jmethodID load =
        fake ? created->GetStaticMethodID(fake, "loadGame", "(Ljava/lang/String;)V") : nullptr;
    if (!load) return static_cast<JNIEnv*>(nullptr);
    jstring path = created->NewStringUTF(SPROUT_JNI_LIBRARY);
    created->CallStaticVoidMethod(fake, load, path);
    created->DeleteLocalRef(path);
    created->DeleteLocalRef(fake);
    if (created->ExceptionCheck()) {  // UnsatisfiedLinkError: the library did not load
      created->ExceptionDescribe();
      created->ExceptionClear();
      return static_cast<JNIEnv*>(nullptr);
    }
    return created;
  }();
  return env;
}

// A dialog that offers a gold video and gold packs, granting as the game's screens do.
class RewardDialog : public engine::Ref {
 public:
  static engine::Ptr<RewardDialog> make() {
    engine::Ptr<RewardDialog> dialog(new RewardDialog());
    dialog->release();
    return dialog;
  }
  void videoResult() {
    GoldPropSystem::getInstance()->goldNumber += 5;
    GoldPropSystem::getInstance()->SaveGoldPropSystemData();
    SDKUtil::addUserEvent("bonus", "coin_video_shop, 1, 5");
  }
  bool buySuccessCallBack(int product, int code) {
    bought.push_back(product * 10 + code);
    return true;
  }
  // A purchase answered after the dialog closed.
  static bool grantWhenClosed(int product) {
    grantedWhenClosed().push_back(product);
    return true;
  }
  static std::vector<int>& grantedWhenClosed() {
    static std::vector<int> products;
    return products;
  }
  std::vector<int> bought;
};

class Jvm : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "jvm_test_" + std::to_string(getpid()) + ".db";
    std::remove(path_.c_str());
    engine::SettingsStore::getInstance().open(path_);
    env_ = startJvm();
    ASSERT_NE(env_, nullptr) << "the JVM did not start";
    fake_ = env_->FindClass("com/sprout/test/FakeJavaSide");
    ASSERT_NE(fake_, nullptr);
    call("install", "()V");
  }
  void TearDown() override {
    engine::SettingsStore::getInstance().close();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path_ + suffix).c_str());
  }

  // Calls a static void method of FakeJavaSide, failing the test on a Java exception.
  void call(const char* name, const char* signature) {
    jmethodID m = env_->GetStaticMethodID(fake_, name, signature);
    ASSERT_NE(m, nullptr) << name;
    env_->CallStaticVoidMethod(fake_, m);
    EXPECT_FALSE(javaThrew()) << name;
  }
  void callWith(const char* name, const char* signature, jstring arg) {
    jmethodID m = env_->GetStaticMethodID(fake_, name, signature);
    ASSERT_NE(m, nullptr) << name;
    env_->CallStaticVoidMethod(fake_, m, arg);
    EXPECT_FALSE(javaThrew()) << name;
  }
  int callInt(const char* name) {
    jmethodID m = env_->GetStaticMethodID(fake_, name, "()I");
    jint value = m ? env_->CallStaticIntMethod(fake_, m) : -1;
    EXPECT_FALSE(javaThrew()) << name;
    return value;
  }
  bool javaThrew() {
    if (!env_->ExceptionCheck()) return false;
    env_->ExceptionDescribe();
    env_->ExceptionClear();
    return true;
  }

  int requestCount() { return callInt("requestCount"); }
  int deliverPending() { return callInt("deliverPending"); }

  // The request as Java holds it: its UTF-16 code units.
  std::u16string request(int index) {
    jmethodID m = env_->GetStaticMethodID(fake_, "request", "(I)Ljava/lang/String;");
    auto text = static_cast<jstring>(env_->CallStaticObjectMethod(fake_, m, index));
    if (javaThrew() || !text) return u"";
    const jchar* chars = env_->GetStringChars(text, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), env_->GetStringLength(text));
    env_->ReleaseStringChars(text, chars);
    env_->DeleteLocalRef(text);
    return out;
  }
  static std::string ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }

  // Java hands a text of its own to the native side (UTF-16, any characters).
  void send(const std::u16string& json) {
    jstring text = env_->NewString(reinterpret_cast<const jchar*>(json.data()),
                                   static_cast<jsize>(json.size()));
    callWith("send", "(Ljava/lang/String;)V", text);
    env_->DeleteLocalRef(text);
  }

  std::string path_;
  JNIEnv* env_ = nullptr;
  jclass fake_ = nullptr;
};

// The string members of a request's "calling_method_params", or {"<unreadable>"} when the
// text is not the expected shape.
std::map<std::string, std::string> paramsOf(const std::string& json, std::string* method) {
  std::map<std::string, std::string> out;
  json_error_t error;
  json_t* root = json_loads(json.c_str(), 0, &error);
  json_t* params = root ? json_object_get(root, "calling_method_params") : nullptr;
  if (!params || !json_is_object(params)) {
    out["<unreadable>"] = json;
  } else {
    *method = json_string_value(json_object_get(root, "calling_method_name"));
    const char* key;
    json_t* value;
    json_object_foreach(params, key, value) {
      out[key] = json_is_string(value) ? json_string_value(value) : "<non-string>";
    }
  }
  json_decref(root);
  return out;
}

}  // namespace

TEST_F(Jvm, LoadingTheLibraryInstallsTheJavaSideAndExportsTheEntryPoint) {
  // JNI_OnLoad ran inside System.load and installed the JNI Java side.
  EXPECT_NE(NDKHelper::javaSide(), nullptr);
  // The exported name the VM would bind SproutBridge.CPPNativeCallHandler to by itself.
  void* library = dlopen(SPROUT_JNI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the VM has not loaded " << SPROUT_JNI_LIBRARY;
  EXPECT_NE(dlsym(library, "Java_com_sprout_game_SproutBridge_CPPNativeCallHandler"), nullptr);
  EXPECT_NE(dlsym(library, "JNI_OnLoad"), nullptr);
  dlclose(library);
}

TEST_F(Jvm, RewardedVideoGoesToJavaAndItsRewardIsGranted) {
  auto dialog = RewardDialog::make();
  ASSERT_EQ(GoldPropSystem::getInstance()->goldNumber, 100);

  SDKUtil::getInstance()->playVideo(dialog.get(), &RewardDialog::videoResult, Video_Coin);
  ASSERT_EQ(requestCount(), 1);
  std::string method;
  EXPECT_EQ(paramsOf(ascii(request(0)), &method),
            (std::map<std::string, std::string>{{"to_group", "Ads_Group"},
                                                {"type", "Video"},
                                                {"eventcode", "Video_Coin"},
                                                {"to_be_called", "VideoCallBack"}}));
  EXPECT_EQ(method, "sendAdActions");
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 100);  // nothing before the answer

  // Java answers "VideoCallBack" with result code 1 through CPPNativeCallHandler.
  EXPECT_EQ(deliverPending(), 1);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 105);
  EXPECT_EQ(settings::read(settings::kUserGoldNumber), 105);
  ASSERT_EQ(requestCount(), 2);
  EXPECT_EQ(
      paramsOf(ascii(request(1)), &method),
      (std::map<std::string, std::string>{
          {"to_group", "User_Group"}, {"eventcode", "bonus"}, {"info", "coin_video_shop, 1, 5"}}));
  EXPECT_EQ(method, "userActions");
}

TEST_F(Jvm, PurchaseAndAvailabilityAnswersReachTheDialog) {
  auto shop = RewardDialog::make();
  SDKUtil::getInstance()->buyCoin(shop.get(), &RewardDialog::buySuccessCallBack, 7,
                                  &RewardDialog::grantWhenClosed);
  EXPECT_EQ(deliverPending(), 1);
  EXPECT_EQ(shop->bought, (std::vector<int>{71}));

  // Closed before the answer: nothing is called on the dead dialog, and its class grants the
  // goods that were paid for.
  {
    auto gone = RewardDialog::make();
    SDKUtil::getInstance()->buyCoin(gone.get(), &RewardDialog::buySuccessCallBack, 2,
                                    &RewardDialog::grantWhenClosed);
  }
  EXPECT_EQ(deliverPending(), 1);
  EXPECT_EQ(requestCount(), 2);
  EXPECT_EQ(RewardDialog::grantedWhenClosed(), (std::vector<int>{2}));
}

TEST_F(Jvm, TextCrossesTheBridgeIntactBothWays) {
  // Native to Java: non-ASCII leaves as \u escapes inside pure-ASCII JSON.
  SDKUtil::addUserEvent("bonus", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8D\x85");
  ASSERT_EQ(requestCount(), 1);
  const std::u16string sent = request(0);
  for (char16_t c : sent) ASSERT_LT(c, 0x80) << "non-ASCII in the request text";
  EXPECT_NE(ascii(sent).find(R"("info":"\u4E2D\u6587 \uD83C\uDF45")"), std::string::npos)
      << ascii(sent);

  // Java to native: a Java string with characters beyond the basic plane arrives as
  // standard UTF-8 and parses.
  std::vector<std::string> received;
  NDKHelper::AddSelector("Test_Group", "echo",
                         [&received](std::string msg) { received.push_back(msg); });
  const std::u16string echo =
      u"{\"to_group\":\"Test_Group\",\"calling_method_name\":\"echo\",\"sku\":"
      u"\"\u4e2d\U0001F345\"}";
  send(echo);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].find("\"sku\":\"\xE4\xB8\xAD\xF0\x9F\x8D\x85\""), std::string::npos);
}

TEST_F(Jvm, FailuresOnTheJavaSideDoNotBreakTheGame) {
  auto dialog = RewardDialog::make();

  // An unreadable message from Java: one line on stderr, nothing dispatched.
  testing::internal::CaptureStderr();
  send(u"{\"to_group\":\"Ads_Group\",");
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error: on line 1: ", 0), 0u);

  // A null string from Java is ignored.
  callWith("send", "(Ljava/lang/String;)V", nullptr);

  // A Java handler that throws: the exception is cleared on the native side and the next
  // request still goes through.
  testing::internal::CaptureStderr();
  SDKApi::addADmengEvent("THROW");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("IllegalStateException"), std::string::npos) << err;
  EXPECT_EQ(err.find("WARNING in native method"), std::string::npos) << err;
  EXPECT_FALSE(env_->ExceptionCheck());

  SDKUtil::getInstance()->playVideo(dialog.get(), &RewardDialog::videoResult, Video_Coin);
  EXPECT_EQ(requestCount(), 2);
  EXPECT_EQ(deliverPending(), 1);
  EXPECT_EQ(GoldPropSystem::getInstance()->goldNumber, 105);
}
