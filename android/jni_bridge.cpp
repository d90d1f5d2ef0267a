#include "android/jni_bridge.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "game/platform/ndk_helper.h"

namespace {

JavaVM* g_vm = nullptr;
jclass g_bridgeClass = nullptr;  // global reference, or null when the lookup failed at load

// A pending Java exception must be cleared before the next JNI call; it is reported, and
// the game carries on.
bool clearException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  SPROUT_LOGW("jni", "Java exception during %s", what);
  return true;
}

JNIEnv* currentEnv() {
  if (!g_vm) return nullptr;
  JNIEnv* env = nullptr;
  if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return env;
}

// Sends the game's requests to SproutBridge.RecieveCppMessage through the calling thread's
// JNI environment (the engine's main thread, which the app has attached to the VM).
class JniJavaSide : public JavaSide {
 public:
  bool RecieveCppMessage(const std::string& json) override {
    JNIEnv* env = currentEnv();
    if (!env) return false;
    jclass bridge = g_bridgeClass ? static_cast<jclass>(env->NewLocalRef(g_bridgeClass))
                                  : env->FindClass(SPROUT_JAVA_BRIDGE_CLASS);
    if (!bridge) {
      env->ExceptionClear();  // ClassNotFoundException: not sent, as if Java were absent
      return false;
    }
    jmethodID method = env->GetStaticMethodID(bridge, "RecieveCppMessage", "(Ljava/lang/String;)V");
    if (!method) {
      env->ExceptionClear();  // NoSuchMethodError
      env->DeleteLocalRef(bridge);
      return false;
    }
    // The bridge's JSON is pure ASCII, which reads the same as the JVM's modified UTF-8.
    jstring text = env->NewStringUTF(json.c_str());
    if (!text) {
      clearException(env, "building a request string");
      env->DeleteLocalRef(bridge);
      return false;
    }
    env->CallStaticVoidMethod(bridge, method, text);
    clearException(env, "RecieveCppMessage");
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(bridge);
    return true;
  }
};

}  // namespace

namespace sprout_android {
JavaVM* javaVM() { return g_vm; }
}  // namespace sprout_android

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  g_vm = vm;
  JNIEnv* env = currentEnv();
  if (!env) return JNI_ERR;

  if (jclass bridge = env->FindClass(SPROUT_JAVA_BRIDGE_CLASS)) {
    g_bridgeClass = static_cast<jclass>(env->NewGlobalRef(bridge));
    env->DeleteLocalRef(bridge);
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("CPPNativeCallHandler"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_sprout_game_SproutBridge_CPPNativeCallHandler)},
    };
    if (env->RegisterNatives(g_bridgeClass, natives, 1) != JNI_OK) {
      // The VM still finds the exported symbol by its name.
      clearException(env, "RegisterNatives");
    }
  } else {
    env->ExceptionClear();
    SPROUT_LOGW("jni", "%s not found at load; it is looked up again for each request",
                SPROUT_JAVA_BRIDGE_CLASS);
  }
  NDKHelper::setJavaSide(std::make_shared<JniJavaSide>());
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved) {
  NDKHelper::setJavaSide(nullptr);
  JNIEnv* env = currentEnv();
  if (env && g_bridgeClass) env->DeleteGlobalRef(g_bridgeClass);
  g_bridgeClass = nullptr;
  g_vm = nullptr;
}

extern "C" JNIEXPORT void JNICALL Java_com_sprout_game_SproutBridge_CPPNativeCallHandler(
    JNIEnv* env, jclass bridgeClass, jstring json) {
  if (!json) {
    SPROUT_LOGW("jni", "CPPNativeCallHandler called with null; ignored");
    return;
  }
  // Read the UTF-16 text itself: GetStringUTFChars would give the JVM's modified UTF-8
  // (surrogate pairs as two 3-byte sequences), which is not valid JSON text.
  const jsize length = env->GetStringLength(json);
  const jchar* chars = env->GetStringChars(json, nullptr);
  if (!chars) return;  // out of memory: the VM has an OutOfMemoryError pending for Java
  std::string text =
      Utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
  env->ReleaseStringChars(json, chars);
  CPPNativeCallHandler(text);
}
