#pragma once
// The JNI end of the message bridge.
//
// The Java bridge class is com.sprout.game.SproutBridge (android/java/): its static
// RecieveCppMessage(String) receives every request of the game, and its static native
// CPPNativeCallHandler(String) hands every answer back. The package and class name are the
// same on both sides; the exported native symbol below follows from them.
//
// JNI_OnLoad (run by the VM when the app loads the game's library) keeps the JavaVM, keeps a
// global reference to the bridge class (looked up with the loading class loader, which a
// later lookup from the game thread would not have), binds CPPNativeCallHandler to its
// native code with RegisterNatives, and installs the JNI Java side of the bridge.
//
// Java must call CPPNativeCallHandler on the engine's main thread (for example through the
// GL view's event queue): answers touch scene nodes and game state, which have no locks.
#include <jni.h>

#define SPROUT_JAVA_BRIDGE_CLASS "com/sprout/game/SproutBridge"

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* reserved);
// The native method SproutBridge.CPPNativeCallHandler(String).
JNIEXPORT void JNICALL Java_com_sprout_game_SproutBridge_CPPNativeCallHandler(JNIEnv* env,
                                                                              jclass bridgeClass,
                                                                              jstring json);
}

namespace sprout_android {
// The VM kept by JNI_OnLoad (null before).
JavaVM* javaVM();
}  // namespace sprout_android
